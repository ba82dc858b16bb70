#pragma once
// The files a registration names (its driver library, its configuration
// program), looked at as a client of the registration's view sees them: a
// file of the 64-bit view as a 64-bit program does, past the file-system
// redirection a 32-bit program is under on 64-bit Windows.
// Binding: registered_files_win32.*.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/registry.h"

namespace vorn {

class RegisteredFiles {
 public:
  virtual ~RegisteredFiles() = default;
  // Whether `path` names an existing file (not a folder).
  virtual bool Exists(const std::string& path, RegView view) = 0;
  // Up to `size` bytes from the file's start; empty when it cannot be read.
  virtual std::vector<std::uint8_t> ReadStart(const std::string& path, RegView view, std::size_t size) = 0;
};

}  // namespace vorn
