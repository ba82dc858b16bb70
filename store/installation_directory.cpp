/*
 * Turns an installer's folder into the recorded form of the installation directory and writes that
 * into the driver settings files under the Windows directory. The files are gathered from the
 * registrations before the first write, so a shared file is written only once.
 */
#include "store/installation_directory.h"

#include <algorithm>
#include <vector>

#include "store/registration_maintenance.h"

namespace vorn {

std::string InstallationDirectoryFromFolder(std::string_view folder) {
  // Only one backslash is taken off: "C:\VORN\" gives "C:\VORN", and an empty folder stays empty.
  if (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  return std::string(folder);
}

bool WriteInstallationDirectory(ProfileFiles& profiles, SystemInfo& system, std::string_view directory) {
  if (directory.empty() || directory.size() > kInstallationDirectoryMaxChars) return false;
  const std::string windows = system.WindowsDirectory();
  if (windows.empty()) return false;
  // The files the registrations read, each once (two registrations share a
  // file).
  std::vector<std::string_view> files;
  ForEachRegistration(system, [&](const RegistrationVariant& variant) {
    if (std::find(files.begin(), files.end(), variant.driverSettingsFile) == files.end()) {
      files.push_back(variant.driverSettingsFile);
    }
  });
  bool written = true;
  for (std::string_view file : files) {
    // The write stands left of `&&` so that an earlier failure does not keep the later files from
    // being tried.
    written = profiles
                  .WriteString(settings::kSectionDefaultDirectory, settings::kKeyPresentPath, directory,
                               windows + std::string(file))
                  .ok() &&
              written;
  }
  return written;
}

}  // namespace vorn
