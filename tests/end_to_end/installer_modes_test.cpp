// The installer's command lines, end to end: VORNConfig.exe run under Wine
// against Wine's real registry and Windows directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "tests/end_to_end/program_fixture.h"

namespace vorn::e2e {
namespace {

// A fresh registration as start-up leaves it (after its repair), per view.
KeyValues Expected0500(const std::string& systemDirectory, const char* library,
                       const std::string& installation) {
  return {
      {"FunctionLibrary", Text(systemDirectory + library)},
      {"Vendor", Text("Zandor Instruments")},
      {"Name", Text("VORN")},
      {"APIVersion", Text("05.00")},
      {"ProductVersion", Text("05.00")},
      {"Logging", Number(0)},
      {"ConfigApplication", Text(installation + "\\VORNConfig.exe")},
      {"LoggingDirectory", Text(installation + "\\Logs")},
      {"DWCAN J1962 Pins 6, 14", Number(1)},
      {"DWCAN J1962 Pins 3, 11", Number(2)},
      {"DWCAN J1962 Pins 12, 13", Number(3)},
      {"DWCAN J1962 Pins 1, 9", Number(4)},
  };
}

// API 04.04: the same values with its own version texts, plus the device
// defaults, protocol counts and channels.
KeyValues Expected0404(const std::string& systemDirectory, const char* library,
                       const std::string& installation) {
  KeyValues values = Expected0500(systemDirectory, library, installation);
  values["APIVersion"] = Text("04.04");
  values["ProductVersion"] = Text("04.04");
  values["IPAddress"] = Text("192.168.1.1");
  values["PortNum"] = Number(7000);
  values["TimeStampResolution (microseconds)"] = Number(10);
  for (const auto& [name, channels] : {std::pair{"CAN", 4u}, {"ISO15765", 4u}, {"CAN_PS", 3u},
                                       {"ISO15765_PS", 3u}, {"FD_ISO15765_PS", 3u}, {"FD_CAN_PS", 3u},
                                       {"ETHERNET_NDIS", 1u}}) {
    values[name] = Number(channels);
  }
  for (int channel = 1; channel <= 4; ++channel) {
    for (const char* format : {"CAN_CH%d", "ISO15765_CH%d", "FD_ISO15765_CH%d", "FD_CAN_CH%d"}) {
      char name[32];
      std::snprintf(name, sizeof name, format, channel);
      values[name] = Number(1);
    }
  }
  return values;
}

class InstallerModes : public ProgramTest {};

TEST_F(InstallerModes, CreateQuietBuildsAllFourRegistrationsAndANormalStartKeepsThem) {
  WriteInstallationDirectory("j2534VORN32.INI", "C:\\Program Files (x86)\\VORN");
  WriteInstallationDirectory("j2534VORN64.INI", "C:\\Program Files\\VORN");
  ASSERT_TRUE(RunToEnd("create /m")) << "quiet mode ends by itself";

  const KeyValues own0404 =
      Expected0404("C:\\windows\\syswow64", "\\j2534VORN32.dll", "C:\\Program Files (x86)\\VORN");
  const KeyValues own0500 =
      Expected0500("C:\\windows\\syswow64", "\\j2534VORN050032.dll", "C:\\Program Files (x86)\\VORN");
  const KeyValues view64_0404 =
      Expected0404("C:\\windows\\system32", "\\j2534VORN64.dll", "C:\\Program Files\\VORN");
  const KeyValues view64_0500 =
      Expected0500("C:\\windows\\system32", "\\j2534VORN050064.dll", "C:\\Program Files\\VORN");
  EXPECT_EQ(own0404.size(), 38u);
  EXPECT_EQ(own0500.size(), 12u);
  EXPECT_EQ(ReadKey(kView32, kDevice0404), own0404);
  EXPECT_EQ(ReadKey(kView32, kDevice0500), own0500);
  EXPECT_EQ(ReadKey(kView64, kDevice0404), view64_0404);
  EXPECT_EQ(ReadKey(kView64, kDevice0500), view64_0500);
  const std::string ini = WindowsFile("ZIVORN.ini");
  EXPECT_EQ(IniValue(ini, "DeviceInformation1", "IPAddress"), "192.168.1.1");
  EXPECT_EQ(IniValue(ini, "VendorInformation", "DebugLevel"), std::nullopt);

  {
    // A normal start finds the registrations, repairs nothing that differs,
    // and ends without saving on the close box.
    Program program("");
    HWND dialog = program.WaitForWindow("VORN Config Utility");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsEnabled(dialog, 1008)) << "nothing was written afresh";
    ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(program.Wait(10000));
  }
  EXPECT_EQ(ReadKey(kView32, kDevice0404), own0404);
  EXPECT_EQ(ReadKey(kView32, kDevice0500), own0500);
  EXPECT_EQ(ReadKey(kView64, kDevice0404), view64_0404);
  EXPECT_EQ(ReadKey(kView64, kDevice0500), view64_0500);
}

TEST_F(InstallerModes, OnlyAnExactBlankSlashSmallMEndsTheDialogByItself) {
  for (const char* arguments : {"create /M", "create/m", "create \"/m \""}) {
    Clean();
    Program program(arguments);
    HWND dialog = program.WaitForWindow("VORN Config Utility");
    ASSERT_NE(dialog, nullptr) << arguments;
    EXPECT_FALSE(IsEnabled(dialog, 1008)) << arguments << ": registrations were written afresh";
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);  // what Escape sends
    EXPECT_TRUE(program.Wait(10000)) << arguments;
  }
}

TEST_F(InstallerModes, DeleteRemovesOnlyTheSystemsKeysAndParentsItEmptied) {
  const KeyValues otherVendor = {
      {"Vendor", Text("Other Vendor")},
      {"Name", Text("VORN")},
      {"FunctionLibrary", Text("C:\\other.dll")},
      {"Blob", Stored{REG_BINARY, {0, 1, 2, 0xFF}}},
      {"Count", Number(0xDEADBEEF)},
  };
  for (REGSAM view : {kView32, kView64}) {
    WriteKey(view, std::string(kParent0404) + "\\Other Vendor - Tool", otherVendor);
  }
  ASSERT_TRUE(RunToEnd("create /m"));
  ASSERT_TRUE(KeyExists(kView64, kDevice0500));

  ASSERT_TRUE(RunToEnd("Delete"));
  for (REGSAM view : {kView32, kView64}) {
    EXPECT_FALSE(KeyExists(view, kDevice0404));
    EXPECT_FALSE(KeyExists(view, kParent0500)) << "emptied parent removed";
    EXPECT_EQ(SubKeys(view, kParent0404), std::vector<std::string>{"Other Vendor - Tool"});
    EXPECT_EQ(ReadKey(view, std::string(kParent0404) + "\\Other Vendor - Tool"), otherVendor);
  }
  EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "DeviceInformation1", "IPAddress"), "192.168.1.1")
      << "the settings file is not the removal's";
}

TEST_F(InstallerModes, AFlagIsNoModeWordAndOpensTheDialogWithoutRemoving) {
  ASSERT_TRUE(RunToEnd("create /m"));
  const auto before = ReadKey(kView32, kDevice0404);
  Program program("/delete");
  HWND dialog = program.WaitForWindow("VORN Config Utility");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsEnabled(dialog, 1008));
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(program.Wait(10000));
  EXPECT_EQ(ReadKey(kView32, kDevice0404), before);
}

}  // namespace
}  // namespace vorn::e2e
