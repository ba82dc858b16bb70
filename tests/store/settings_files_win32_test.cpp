// The profile-file and system-information bindings on Wine's real files.

#include <map>
#include <sstream>

#include "store/registration_maintenance.h"
#include "store/settings_files_win32.h"
#include "tests/store/test_support_win32.h"

#include <gtest/gtest.h>

namespace vorn::testing {
namespace {

using Ini = std::map<std::string, std::map<std::string, std::string>>;

// Sections and keys of an INI text (Wine rewrites formatting, so only these are compared).
Ini Parse(const std::string& text, std::vector<std::string>* comments) {
  // The maps drop the order of sections and keys, and a key given twice keeps its last value. Keys
  // ahead of any header go under an empty section name.
  Ini ini;
  std::istringstream lines(text);
  std::string line, section;
  // Lines are split at \n only, so the \r of a Windows line ending is still there and is cut off
  // here.
  const auto trim = [](std::string s) {
    const auto first = s.find_first_not_of(" \t\r");
    const auto last = s.find_last_not_of(" \t\r");
    // A blank string has no first character to keep, and substr would throw on npos.
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  };
  while (std::getline(lines, line)) {
    line = trim(line);
    if (line.empty()) continue;
    if (line[0] == ';') {
      comments->push_back(line);
    } else if (line[0] == '[') {
      // For "[Other]" the bracket is found at 6, so 5 characters from position 1 give "Other".
      section = line.substr(1, line.find(']') - 1);
      // The bare lookup creates the entry, so a section without keys still counts in a comparison.
      ini[section];
    } else if (const auto equals = line.find('='); equals != std::string::npos) {
      // Splits at the first '=', so a value may contain more of them.
      ini[section][trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
  }
  return ini;
}

Ini ReadIni(const std::string& path, std::vector<std::string>* comments) {
  std::string content;
  // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed read
  // the parse goes on with empty text.
  EXPECT_TRUE(PreservedFile::ReadWhole(path, &content)) << path;
  return Parse(content, comments);
}

// The tests write to the bare name "ZIVORN.ini", which the Windows profile functions look up in
// the Windows directory; this is the same file by its full path.
constexpr char kRp1210Path[] = "C:\\windows\\ZIVORN.ini";

TEST(Win32ProfileFiles, WritingZivornKeepsTheRestOfTheFile) {
  PreservedFile preserved(kRp1210Path);
  PreservedFile::WriteWhole(kRp1210Path,
                            "; RP1210 settings\r\n[VendorInformation]\r\nName = Zandor\r\nDebugLevel = 0\r\n\r\n"
                            "[DeviceInformation1]\r\nDeviceID=1\r\nIPAddress=10.0.0.9\r\n[ProtocolInformation1]\r\n"
                            "ProtocolString=J1939\r\n");
  Win32ProfileFiles profiles;
  // One write replaces an existing value and the next adds a key to an existing section.
  EXPECT_EQ(profiles.WriteString("DeviceInformation1", "IPAddress", "192.168.1.1", "ZIVORN.ini"), kRegSuccess);
  EXPECT_EQ(profiles.WriteString("VendorInformation", "DebugMode", "1", "ZIVORN.ini"), kRegSuccess);

  std::vector<std::string> comments;
  const Ini expected{{"VendorInformation", {{"Name", "Zandor"}, {"DebugLevel", "0"}, {"DebugMode", "1"}}},
                     {"DeviceInformation1", {{"DeviceID", "1"}, {"IPAddress", "192.168.1.1"}}},
                     {"ProtocolInformation1", {{"ProtocolString", "J1939"}}}};
  EXPECT_EQ(ReadIni(kRp1210Path, &comments), expected);
  EXPECT_EQ(comments, std::vector<std::string>{"; RP1210 settings"});
}

TEST(Win32ProfileFiles, WritingZivornCreatesAMissingFile) {
  // Its constructor deletes the file after saving it, which is what makes the file missing here.
  PreservedFile preserved(kRp1210Path);
  Win32ProfileFiles profiles;
  EXPECT_EQ(profiles.WriteString("DeviceInformation1", "IPAddress", "192.168.1.1", "ZIVORN.ini"), kRegSuccess);
  std::vector<std::string> comments;
  EXPECT_EQ(ReadIni(kRp1210Path, &comments), (Ini{{"DeviceInformation1", {{"IPAddress", "192.168.1.1"}}}}));
}

TEST(Win32ProfileFiles, PresentPathIsReadFromTheDriverSettingsFileOfEachBitness) {
  PreservedFile file32("C:\\windows\\j2534VORN32.INI");
  PreservedFile file64("C:\\windows\\j2534VORN64.INI");
  Win32ProfileFiles profiles;
  Win32SystemInfo system;
  // Both files have just been taken away, so this is the result for a missing file.
  EXPECT_EQ(ReadPresentPath(profiles, system, settings::kDriverSettings32), "");

  // 3 + 297 = 300 characters, more than the 255 that the read is expected to return.
  const std::string longPath = "C:\\" + std::string(297, 'd');
  PreservedFile::WriteWhole("C:\\windows\\j2534VORN32.INI", "[DefaultDirectory]\r\nPresentPath=" + longPath + "\r\n");
  // The same key stands in an earlier section with a wrong path, so a read that ignored the
  // section would return it. The right value contains a blank, which must survive.
  PreservedFile::WriteWhole("C:\\windows\\j2534VORN64.INI",
                            "[Other]\r\nPresentPath=C:\\Wrong\r\n[DefaultDirectory]\r\nPresentPath=C:\\VORN 64\r\n");
  EXPECT_EQ(ReadPresentPath(profiles, system, settings::kDriverSettings32), longPath.substr(0, 255));
  EXPECT_EQ(ReadPresentPath(profiles, system, settings::kDriverSettings64), "C:\\VORN 64");
}

TEST(Win32SystemInfo, ReportsWineDirectoriesAndWow64) {
  Win32SystemInfo system;
  // These are the directories of a default Wine prefix, which other tests also name literally.
  EXPECT_EQ(system.WindowsDirectory(), "C:\\windows");
  EXPECT_EQ(system.SystemDirectory(), "C:\\windows\\system32");
  EXPECT_EQ(system.SystemWow64Directory(), "C:\\windows\\syswow64");
  // The 64-bit build stands in for the 32-bit program on 64-bit Windows.
  EXPECT_TRUE(system.RunningUnderWow64());
}

}  // namespace
}  // namespace vorn::testing
