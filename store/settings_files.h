#pragma once
// The two kinds of settings file beside the registry, both in the Windows
// profile (INI) format: the driver settings files j2534VORN32.INI and
// j2534VORN64.INI (read only, for the installation directory) and the RP1210
// settings file ZIVORN.ini (written only). Bindings: settings_files_win32.*
// (kernel32 profile functions) and, for tests, the in-memory files in tests/support.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/windows_status.h"

namespace vorn {

namespace settings {
// Driver settings files, appended to the Windows directory (they begin with a backslash).
inline constexpr char kDriverSettings32[] = "\\j2534VORN32.INI";
inline constexpr char kDriverSettings64[] = "\\j2534VORN64.INI";
inline constexpr char kSectionDefaultDirectory[] = "DefaultDirectory";
inline constexpr char kKeyPresentPath[] = "PresentPath";
// The installation directory is read into 256 bytes: at most 255 characters arrive.
inline constexpr std::size_t kPresentPathCapacity = 256;

// The RP1210 settings file, in the Windows directory: writes name it bare
// (the profile functions resolve a bare name there), reads and checks by
// Rp1210FilePath.
inline constexpr char kRp1210File[] = "ZIVORN.ini";
inline constexpr char kSectionDeviceInformation[] = "DeviceInformation1";
inline constexpr char kKeyIPAddress[] = "IPAddress";
inline constexpr char kSectionVendorInformation[] = "VendorInformation";
inline constexpr char kKeyDebugLevel[] = "DebugLevel";
inline constexpr char kKeyDebugMode[] = "DebugMode";
}  // namespace settings

// The profile functions as the system uses them.
class ProfileFiles {
 public:
  virtual ~ProfileFiles() = default;
  // The key's text cut to `capacity` - 1 characters; "" when the file, the
  // section or the key is missing (GetPrivateProfileStringA with default "").
  virtual std::string ReadString(std::string_view section, std::string_view key, std::string_view path,
                                 std::size_t capacity) = 0;
  // Creates the file, section and key as needed and replaces the key's text;
  // the rest of the file stays. A bare file name means the Windows directory.
  // Why the file could not be written, when it could not.
  virtual WindowsStatus WriteString(std::string_view section, std::string_view key, std::string_view text,
                                    std::string_view file) = 0;
};

// Directories the operating system reports, and the WOW64 probe.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // Without a trailing backslash.
  virtual std::string WindowsDirectory() = 0;
  virtual std::string SystemDirectory() = 0;
  virtual std::string SystemWow64Directory() = 0;
  // True when this 32-bit program runs on 64-bit Windows. Asked afresh at
  // every use, never cached.
  virtual bool RunningUnderWow64() = 0;
};

namespace settings {
// The full path of the RP1210 settings file.
inline std::string Rp1210FilePath(SystemInfo& system) { return system.WindowsDirectory() + "\\" + kRp1210File; }
}  // namespace settings

}  // namespace vorn
