/*
 * Tests an install folder for emptiness, then for its own length, then for the longest path built
 * below it, and returns the wording for the first test that fails.
 */
#include "installer/installation_folder.h"

#include "store/installation_directory.h"
#include "store/registration_maintenance.h"

namespace vorn::installer {

std::optional<std::string> InstallationDirectoryProblem(std::string_view directory) {
  if (directory.empty()) return "it is empty";
  const std::string folder(directory);
  if (folder.size() > kInstallationDirectoryMaxChars) {
    return "it has " + std::to_string(folder.size()) + " characters; the driver settings files' PresentPath holds " +
           std::to_string(kInstallationDirectoryMaxChars);
  }
  // The paths written below it: the registrations' two, and the installed
  // programs (VORNConfig.exe's is ConfigApplication's).
  std::string longest;
  for (const std::string& path :
       {ConfigApplicationPath(folder), LoggingDirectoryPath(folder), folder + "\\vornctl.exe"}) {
    // Only the longest path needs the check, as the others then fit too. The vornctl.exe path adds
    // 12 characters: by that path alone a folder of 247 reaches exactly 259, and one of 248 gives
    // 260 and is refused.
    if (path.size() > longest.size()) longest = path;
  }
  if (longest.size() > kLongestPath) {
    return "the path " + longest + " would have " + std::to_string(longest.size()) + " characters; Windows allows " +
           std::to_string(kLongestPath);
  }
  return std::nullopt;
}

}  // namespace vorn::installer
