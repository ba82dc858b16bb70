// The install folders the registrations can hold: every path written below
// one within MAX_PATH, the folder itself within PresentPath.

#include "installer/installation_folder.h"

#include <gtest/gtest.h>

namespace vorn::installer {
namespace {

// "C:\" and then `length` characters in all.
std::string FolderOf(std::size_t length) { return "C:\\" + std::string(length - 3, 'v'); }

TEST(InstallationDirectoryProblem, TakesTheLongestFolderWhoseProgramPathFitsMaxPath) {
  EXPECT_EQ(InstallationDirectoryProblem("C:\\Program Files (x86)\\Zandor Instruments\\VORN"), std::nullopt);
  // "\VORNConfig.exe" is the longest name written below the folder (15).
  const std::size_t longest = kLongestPath - 15;
  EXPECT_EQ(InstallationDirectoryProblem(FolderOf(longest)), std::nullopt);
  const auto tooLong = InstallationDirectoryProblem(FolderOf(longest + 1));
  ASSERT_TRUE(tooLong.has_value());
  EXPECT_NE(tooLong->find(FolderOf(longest + 1) + "\\VORNConfig.exe would have 260 characters; Windows allows 259"),
            std::string::npos)
      << *tooLong;
}

TEST(InstallationDirectoryProblem, RefusesAnEmptyFolder) { EXPECT_TRUE(InstallationDirectoryProblem("").has_value()); }

}  // namespace
}  // namespace vorn::installer
