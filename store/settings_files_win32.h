#pragma once
// The profile functions and system queries of kernel32.

#include "store/settings_files.h"

namespace vorn {

class Win32ProfileFiles final : public ProfileFiles {
 public:
  std::string ReadString(std::string_view section, std::string_view key, std::string_view path,
                         std::size_t capacity) override;
  WindowsStatus WriteString(std::string_view section, std::string_view key, std::string_view text,
                            std::string_view file) override;
};

class Win32SystemInfo final : public SystemInfo {
 public:
  std::string WindowsDirectory() override;
  std::string SystemDirectory() override;
  std::string SystemWow64Directory() override;
  // The 32-bit build asks IsWow64Process each time; the 64-bit build, which
  // stands in for the 32-bit program on 64-bit Windows in tests, always answers true.
  bool RunningUnderWow64() override;
};

}  // namespace vorn
