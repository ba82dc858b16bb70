/*
 * Reads a file's version resource with functions looked up in version.dll when the object is
 * built. Read loads the whole resource into a block, and QueryEntry then finds the product version
 * text and the fixed version numbers in it.
 */
#include "store/product_version_win32.h"

#include "base/native_file_system_win32.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace vorn {

namespace {

constexpr char kProductVersionEntry[] = "\\StringFileInfo\\040904B0\\ProductVersion";
constexpr char kRootEntry[] = "\\";

}  // namespace

// A function that is not found stays null, and Read then gives nothing for any file.
Win32FileVersions::Win32FileVersions() : library_(SystemLibrary::Load(L"version.dll")) {
  infoSize_ = library_.Find<SizeFunction>("GetFileVersionInfoSizeA");
  info_ = library_.Find<InfoFunction>("GetFileVersionInfoA");
  query_ = library_.Find<QueryFunction>("VerQueryValueA");
}

// An entry of the block, checked to lie wholly inside it.
bool Win32FileVersions::QueryEntry(std::vector<std::uint8_t>& block, const char* entry, const char** data,
                                   UINT* length) const {
  void* pointer = nullptr;
  UINT count = 0;
  if (!query_(block.data(), entry, &pointer, &count) || pointer == nullptr) return false;
  const auto* begin = static_cast<const std::uint8_t*>(pointer);
  const std::uint8_t* end = block.data() + block.size();
  // The bounds of `begin` are tested first so that the subtraction cannot go negative. In a block
  // of 100 bytes an entry at offset 90 may have 10 bytes, not 11.
  if (begin < block.data() || begin > end || static_cast<std::size_t>(end - begin) < count) return false;
  *data = static_cast<const char*>(pointer);
  *length = count;
  return true;
}

std::optional<FileVersionInfo> Win32FileVersions::Read(const std::string& path, RegView view) {
  if (infoSize_ == nullptr || info_ == nullptr || query_ == nullptr) return std::nullopt;
  // Must cover both calls below, so that the size and the data come from the same file.
  const NativeFileSystemScope nativeFiles(view == RegView::Native64);
  DWORD ignored = 0;
  const DWORD size = infoSize_(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<std::uint8_t> block(size);
  if (!info_(path.c_str(), 0, size, block.data())) return std::nullopt;

  FileVersionInfo info;
  const char* data = nullptr;
  UINT length = 0;
  // The text ends at its zero or at the length reported, whichever comes first.
  if (QueryEntry(block, kProductVersionEntry, &data, &length)) {
    info.productVersion.emplace(data, strnlen(data, length));
  }
  if (QueryEntry(block, kRootEntry, &data, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    VS_FIXEDFILEINFO fixed;
    // Copied out because the entry's alignment within the byte block is not guaranteed.
    std::memcpy(&fixed, data, sizeof fixed);
    // Each word holds two parts, the higher first: 0x00040001 gives 4 and 1.
    info.fileVersion = std::array<std::uint16_t, 4>{HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS),
                                                    HIWORD(fixed.dwFileVersionLS), LOWORD(fixed.dwFileVersionLS)};
  }
  return info;
}

}  // namespace vorn
