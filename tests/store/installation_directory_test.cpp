// The installation directory the package records in the driver settings
// files, read back as the registrations read it.

#include "store/installation_directory.h"

#include <gtest/gtest.h>

#include "store/registration_maintenance.h"
#include "tests/support/memory_settings_files.h"

namespace vorn::testing {
namespace {

// The table pins the exact cut: one closing backslash goes and nothing else. A drive root "C:\"
// therefore comes back as "C:", a folder that ends in two backslashes keeps one, and a path
// without a closing backslash or an empty one passes through unchanged.
TEST(InstallationDirectoryFromFolder, DropsOneTrailingBackslash) {
  const struct {
    const char* folder;
    const char* directory;
  } cases[] = {
      {"C:\\Program Files (x86)\\Zandor Instruments\\VORN\\", "C:\\Program Files (x86)\\Zandor Instruments\\VORN"},
      {"D:\\Tools\\VORN", "D:\\Tools\\VORN"},
      {"C:\\", "C:"},
      {"C:\\VORN\\\\", "C:\\VORN\\"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(InstallationDirectoryFromFolder(c.folder), c.directory) << c.folder;
}

class WriteInstallationDirectoryTest : public ::testing::Test {
 protected:
  // Declared before profiles_, which is built from it. The tests change this object afterwards and
  // expect the profile files to follow the change.
  MemorySystemInfo system_;
  MemoryProfileFiles profiles_{system_};

  // Full paths for looking at the stored files directly. They rest on the Windows directory that
  // MemorySystemInfo starts with, so a new default there has to be matched here.
  static constexpr char kIni32[] = "C:\\windows\\j2534VORN32.INI";
  static constexpr char kIni64[] = "C:\\windows\\j2534VORN64.INI";

  // Goes through ReadPresentPath instead of the stored section, so a test fails when writer and
  // reader disagree on section, key or length limit.
  std::string ReadBack(const char* file) { return ReadPresentPath(profiles_, system_, file); }
};

TEST_F(WriteInstallationDirectoryTest, OnSixtyFourBitWindowsBothFilesNameTheDirectoryTheRegistrationsJoin) {
  system_.wow64 = true;
  const std::string directory = "C:\\Program Files (x86)\\Zandor Instruments\\VORN";
  ASSERT_TRUE(WriteInstallationDirectory(profiles_, system_, directory));
  for (const char* file : {settings::kDriverSettings32, settings::kDriverSettings64}) {
    // The joined paths hold a single separator because the directory is stored without a closing
    // backslash.
    EXPECT_EQ(ConfigApplicationPath(ReadBack(file)), directory + "\\VORNConfig.exe") << file;
    EXPECT_EQ(LoggingDirectoryPath(ReadBack(file)), directory + "\\Logs") << file;
  }
}

TEST_F(WriteInstallationDirectoryTest, OnThirtyTwoBitWindowsOnlyTheFileItsRegistrationsRead) {
  system_.wow64 = false;
  ASSERT_TRUE(WriteInstallationDirectory(profiles_, system_, "C:\\Program Files\\Zandor Instruments\\VORN"));
  EXPECT_EQ(ReadBack(settings::kDriverSettings32), "C:\\Program Files\\Zandor Instruments\\VORN");
  // A file for the 64-bit registrations must not appear where wow64 is false.
  EXPECT_FALSE(profiles_.FileExists(kIni64));
}

TEST_F(WriteInstallationDirectoryTest, AnExistingFileKeepsItsOtherKeysAndSections) {
  system_.wow64 = true;
  // Seeding is not counted as a write, which is why the count at the end of the test can be two.
  profiles_.Seed(kIni64, "Driver", "Version", "5.0.64");
  profiles_.Seed(kIni64, "DefaultDirectory", "PresentPath", "C:\\Drivers\\VORN");
  profiles_.Seed(kIni64, "DefaultDirectory", "Flavour", "full");
  ASSERT_TRUE(WriteInstallationDirectory(profiles_, system_, "C:\\VORN"));
  EXPECT_EQ(profiles_.Sections(kIni64), (std::vector<std::string>{"Driver", "DefaultDirectory"}));
  EXPECT_EQ(profiles_.GetSection(kIni64, "Driver"), (MemoryProfileFiles::Section{{"Version", "5.0.64"}}));
  // PresentPath changes in place: it still stands before Flavour, so the comparison covers the
  // order of the keys as well as their values.
  EXPECT_EQ(profiles_.GetSection(kIni64, "DefaultDirectory"),
            (MemoryProfileFiles::Section{{"PresentPath", "C:\\VORN"}, {"Flavour", "full"}}));
  // The 32-bit file was not seeded, so the write creates it with this one section.
  EXPECT_EQ(profiles_.Sections(kIni32), (std::vector<std::string>{"DefaultDirectory"}));
  EXPECT_EQ(profiles_.Writes().size(), 2u) << "one write per file";
}

TEST_F(WriteInstallationDirectoryTest, TheLongestDirectoryReadsBackWholeAndALongerOneIsRefused) {
  system_.wow64 = true;
  // "C:\" takes three characters, so the fill brings the whole path to exactly
  // kInstallationDirectoryMaxChars.
  const std::string longest = "C:\\" + std::string(kInstallationDirectoryMaxChars - 3, 'v');
  ASSERT_TRUE(WriteInstallationDirectory(profiles_, system_, longest));
  EXPECT_EQ(ReadBack(settings::kDriverSettings32), longest);
  EXPECT_EQ(ReadBack(settings::kDriverSettings64), longest);

  // A second set of files with an empty write log, so the accepted writes above cannot hide one
  // made by a refused call.
  MemoryProfileFiles fresh(system_);
  // One character over the limit and the empty directory are both refused before either file is
  // touched.
  for (const std::string& refused : {longest + "w", std::string()}) {
    EXPECT_FALSE(WriteInstallationDirectory(fresh, system_, refused)) << refused.size();
  }
  EXPECT_TRUE(fresh.Writes().empty());
}

TEST_F(WriteInstallationDirectoryTest, WithoutAWindowsDirectoryNothingIsWritten) {
  // The settings files lie in the Windows directory, so without one there is no path to write to.
  system_.windowsDirectory.clear();
  EXPECT_FALSE(WriteInstallationDirectory(profiles_, system_, "C:\\VORN"));
  EXPECT_TRUE(profiles_.Writes().empty());
}

}  // namespace
}  // namespace vorn::testing
