#pragma once
// The product version text of a driver library, from its version resource.
// Binding: product_version_win32.* (version.dll); the decisions are portable.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "store/registry.h"

namespace vorn {

// What a file's version resource offers to the product-version look-up.
struct FileVersionInfo {
  // "\StringFileInfo\040904B0\ProductVersion", when present.
  std::optional<std::string> productVersion;
  // The file version of the root block "\" (major, minor, third, fourth), when present.
  std::optional<std::array<std::uint16_t, 4>> fileVersion;
};

class FileVersions {
 public:
  virtual ~FileVersions() = default;
  // No value when the file has no version information (size 0, or the read
  // fails). `view` is the registry view whose library the file is: a file of
  // the 64-bit view is read as a 64-bit program sees it, past the file-system
  // redirection a 32-bit program is under on 64-bit Windows.
  virtual std::optional<FileVersionInfo> Read(const std::string& path, RegView view) = 0;
};

// Longest product version text taken from a version resource.
inline constexpr std::size_t kProductVersionMaxChars = 4998;

// Fills `output` with the product version text of the file at `path` (a
// library of `view`), or leaves it unchanged: a digit-led ProductVersion text
// is kept; otherwise the file version gives "a.b.c.d" (all parts non-zero),
// "a.b.c" or "a.b" (a and b non-zero).
void ReadProductVersion(FileVersions& versions, const std::string& path, RegView view, std::string& output);

}  // namespace vorn
