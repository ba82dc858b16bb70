/*
 * Declares the Win32 implementation of RegisteredFiles, which checks for a file and reads its
 * start in a given view.
 */
#pragma once
// Registered files through kernel32.

#include "store/registered_files.h"

namespace vorn {

class Win32RegisteredFiles final : public RegisteredFiles {
 public:
  bool Exists(const std::string& path, RegView view) override;
  std::vector<std::uint8_t> ReadStart(const std::string& path, RegView view, std::size_t size) override;
};

}  // namespace vorn
