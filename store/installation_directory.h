#pragma once
// The installation directory as the package records it for the registrations:
// key "PresentPath" of the driver settings files, which a fresh registration
// and the repair join with "\VORNConfig.exe" and "\Logs".

#include <string>
#include <string_view>

#include "store/settings_files.h"

namespace vorn {

// The longest directory the registrations read back whole.
inline constexpr std::size_t kInstallationDirectoryMaxChars = settings::kPresentPathCapacity - 1;

// An installer folder ends in a backslash ("C:\Program Files\VORN\"); the
// recorded directory has none, so that the joined paths have one separator.
std::string InstallationDirectoryFromFolder(std::string_view folder);

// Writes "PresentPath" into each driver settings file a registration reads
// (the 32-bit one and, on 64-bit Windows, the 64-bit one), creating a missing
// file and keeping every other key of an existing one. Writes nothing and
// returns false for an empty directory or one longer than the registrations
// read back; false also when a write fails.
[[nodiscard]] bool WriteInstallationDirectory(ProfileFiles& profiles, SystemInfo& system, std::string_view directory);

}  // namespace vorn
