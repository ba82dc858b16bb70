// The installer's command lines, end to end: VORNConfig.exe run under Wine
// against Wine's real registry and Windows directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/kernel_handle_win32.h"
#include "tests/end_to_end/captured_run.h"
#include "tests/end_to_end/fresh_registration.h"
#include "tests/end_to_end/program_fixture.h"

namespace vorn::testing {
namespace {

class InstallerModes : public ProgramTest {};

TEST_F(InstallerModes, TheProgramUnderTestRunsAsTheBitnessItWasBuiltFor) {
  // The PE header's machine: 0x14C for the shipping 32-bit build, which must
  // then run under WOW64 as it does on 64-bit Windows.
  std::vector<std::uint8_t> head(4096);
  DWORD read = 0;
  BOOL ok = FALSE;
  {
    // The braces close this handle before the program is started from the same file.
    const UniqueFileHandle file(::CreateFileA(ProgramPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.IsValid()) << ProgramPath();
    ok = ::ReadFile(file.Get(), head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
  }
  // The DOS header is 0x40 bytes long, and its last four bytes, from 0x3C, hold the offset of the
  // PE header. With fewer bytes that offset would not have been read.
  ASSERT_TRUE(ok && read >= 0x40);
  // The offset is little-endian: F8 00 00 00 gives 0xF8.
  const std::uint32_t peOffset = head[0x3C] | head[0x3D] << 8 | head[0x3E] << 16 | head[0x3F] << 24;
  // Keeps the two machine bytes, at offsets 4 and 5 past the PE header's start, within what was
  // read.
  ASSERT_LT(peOffset + 6, read);
  // The machine follows the four-byte PE signature. Bytes 4C 01 give 0x14C, which is
  // IMAGE_FILE_MACHINE_I386.
  const int machine = head[peOffset + 4] | head[peOffset + 5] << 8;

  Program program("delete");
  // Asked before the wait for the program's end. "delete" serves here as a mode that ends without
  // a user.
  const bool wow64 = program.RunsUnderWow64();
  EXPECT_EQ(program.Wait(kProgramEndWait), 0u);
  // Checked both ways: an x86 build must run under WOW64, and a build for another machine must
  // not.
  EXPECT_EQ(wow64, machine == IMAGE_FILE_MACHINE_I386) << "machine " << std::hex << machine;
}

TEST_F(InstallerModes, CreateQuietBuildsAllFourRegistrationsAndANormalStartKeepsThem) {
  // Written before "create", which takes the installation paths in the registrations from these
  // files: the 32-bit view's from the first, the 64-bit view's from the second.
  WriteInstallationDirectory("j2534VORN32.INI", "C:\\Program Files (x86)\\VORN");
  WriteInstallationDirectory("j2534VORN64.INI", "C:\\Program Files\\VORN");
  // True means only that the program ended in time. Tests that also need success compare the
  // result with 0u.
  ASSERT_TRUE(RunToEnd("create /m")) << "quiet mode ends by itself";

  const KeyValues own0404 = Expected0404("C:\\windows\\syswow64", "\\j2534VORN32.dll", "C:\\Program Files (x86)\\VORN");
  const KeyValues own0500 =
      Expected0500("C:\\windows\\syswow64", "\\j2534VORN050032.dll", "C:\\Program Files (x86)\\VORN");
  const KeyValues view64_0404 = Expected0404("C:\\windows\\system32", "\\j2534VORN64.dll", "C:\\Program Files\\VORN");
  const KeyValues view64_0500 =
      Expected0500("C:\\windows\\system32", "\\j2534VORN050064.dll", "C:\\Program Files\\VORN");
  // 12 values shared with 05.00, then the address, port and time stamp resolution make 15, 7
  // protocol counts make 22, and 4 formats for 4 channels make 38. The two version texts replace
  // shared ones and add nothing. A name entered twice in the helper would lower the count.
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
    // Control 1008 tells the two starts apart: enabled when the registrations were found, disabled
    // when they had to be written.
    EXPECT_TRUE(IsEnabled(dialog, 1008)) << "nothing was written afresh";
    ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(program.Wait(kProgramEndWait));
  }
  // Read again after the normal start, so a value it changed in either view would show here.
  EXPECT_EQ(ReadKey(kView32, kDevice0404), own0404);
  EXPECT_EQ(ReadKey(kView32, kDevice0500), own0500);
  EXPECT_EQ(ReadKey(kView64, kDevice0404), view64_0404);
  EXPECT_EQ(ReadKey(kView64, kDevice0500), view64_0500);
}

TEST_F(InstallerModes, OnlyAnExactBlankSlashSmallMEndsTheDialogByItself) {
  // Each differs from the quiet flag in one way: a capital M, no blank before the slash, or a
  // quote where the blank should be.
  for (const char* arguments : {"create /M", "create/m", "create \"/m \""}) {
    // Each round needs a machine without registrations, or 1008 could be enabled because of the
    // round before.
    Clean();
    Program program(arguments);
    HWND dialog = program.WaitForWindow("VORN Config Utility");
    ASSERT_NE(dialog, nullptr) << arguments;
    EXPECT_FALSE(IsEnabled(dialog, 1008)) << arguments << ": registrations were written afresh";
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);  // what Escape sends
    EXPECT_TRUE(program.Wait(kProgramEndWait)) << arguments;
  }
}

TEST_F(InstallerModes, DeleteRemovesOnlyTheSystemsKeysAndParentsItEmptied) {
  // Another vendor's key with text, binary and number values, including a zero byte and a number
  // with its top bit set, so that damage to any of these types would show.
  const KeyValues otherVendor = {
      {"Vendor", Text("Other Vendor")},
      {"Name", Text("VORN")},
      {"FunctionLibrary", Text("C:\\other.dll")},
      {"Blob", Stored{REG_BINARY, {0, 1, 2, 0xFF}}},
      {"Count", Number(0xDEADBEEF)},
  };
  for (REGSAM view : {kView32, kView64}) {
    // Placed under the 04.04 parent only. That parent must therefore survive the removal, while
    // the 05.00 parent becomes empty and must go.
    WriteKey(view, std::string(kParent0404) + "\\Other Vendor - Tool", otherVendor);
  }
  ASSERT_TRUE(RunToEnd("create /m"));
  // Without this, the absence checked below could just mean that the key was never made.
  ASSERT_TRUE(KeyExists(kView64, kDevice0500));

  // The capital D shows that the mode word is accepted in another case, unlike the quiet flag.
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
  // Compared at the end, since an enabled 1008 alone does not prove that the stored values were
  // left as they were.
  const auto before = ReadKey(kView32, kDevice0404);
  Program program("/delete");
  HWND dialog = program.WaitForWindow("VORN Config Utility");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsEnabled(dialog, 1008));
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(program.Wait(kProgramEndWait));
  EXPECT_EQ(ReadKey(kView32, kDevice0404), before);
}

TEST_F(InstallerModes, CreateOverAnOldInstallationWritesFreshKeysWithEachViewsOwnLibraryVersion) {
  // An earlier installation with the user's settings and values of its own.
  const KeyValues old = {{"Vendor", Text("Zandor Instruments")},
                         {"Name", Text("VORN")},
                         {"IPAddress", Text("10.1.1.1")},
                         {"PortNum", Number(7100)},
                         {"FunctionLibrary", Text("C:\\old.dll")},
                         {"ProductVersion", Text("1.0")},
                         {"Logging", Number(7)},
                         {"Left over", Text("x")}};
  // All four keys get the old values, so each comparison below also proves that "Left over" and
  // the user's settings are gone.
  for (REGSAM view : {kView32, kView64}) {
    WriteKey(view, kDevice0404, old);
    WriteKey(view, kDevice0500, old);
  }
  ::WritePrivateProfileStringA("DeviceInformation1", "IPAddress", "10.1.1.1", WindowsFile("ZIVORN.ini").c_str());
  // 32-bit libraries in SysWOW64 and 64-bit ones in System32, under all four
  // names in both: a library read from the wrong directory shows in its version.
  ASSERT_TRUE(InstallDriverLibraries());
  WriteInstallationDirectory("j2534VORN32.INI", "C:\\Program Files (x86)\\VORN");
  WriteInstallationDirectory("j2534VORN64.INI", "C:\\Program Files\\VORN");

  // Here the exit status counts too, not just the end of the program.
  ASSERT_EQ(RunToEnd("create /m"), 0u);

  struct Registration {
    REGSAM view;
    const char* device;
    KeyValues expected;
    const char* productVersion;
  };
  const Registration registrations[] = {
      {kView32, kDevice0404,
       Expected0404("C:\\windows\\syswow64", "\\j2534VORN32.dll", "C:\\Program Files (x86)\\VORN"), "4.4.32"},
      {kView32, kDevice0500,
       Expected0500("C:\\windows\\syswow64", "\\j2534VORN050032.dll", "C:\\Program Files (x86)\\VORN"), "5.0.32"},
      {kView64, kDevice0404, Expected0404("C:\\windows\\system32", "\\j2534VORN64.dll", "C:\\Program Files\\VORN"),
       "4.4.64"},
      {kView64, kDevice0500, Expected0500("C:\\windows\\system32", "\\j2534VORN050064.dll", "C:\\Program Files\\VORN"),
       "5.0.64"},
  };
  // Taken by value, because the expected product version is replaced in the copy: "04.04" becomes
  // "4.4.32" for the first entry. It now comes from the installed library.
  for (Registration r : registrations) {
    r.expected["ProductVersion"] = Text(r.productVersion);
    EXPECT_EQ(ReadKey(r.view, r.device), r.expected) << r.device << (r.view == kView32 ? " 32" : " 64");
  }
  EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "DeviceInformation1", "IPAddress"), "192.168.1.1");
}

TEST_F(InstallerModes, QuietStartRepairsTheFixedValuesAndKeepsTheUsersSettings) {
  ASSERT_TRUE(RunToEnd("create /m"));
  // The user's own values, each unlike the fresh one. Logging has its top bit set, so a change of
  // sign or a cut to fewer bits would show.
  const KeyValues users = {{"IPAddress", Text("10.20.30.40")},
                           {"PortNum", Number(7100)},
                           {"Logging", Number(0x80000001u)},
                           {"DWCAN J1962 Pins 1, 9", Number(9)}};
  WriteKey(kView32, kDevice0404, users);
  // This second write adds to the same key. It spoils three fixed values, which the repair must
  // put back: CAN_CH3, for one, from 0 to 1.
  WriteKey(kView32, kDevice0404,
           {{"FunctionLibrary", Text("C:\\elsewhere.dll")}, {"APIVersion", Text("01.00")}, {"CAN_CH3", Number(0)}});
  const auto own0500 = ReadKey(kView32, kDevice0500);
  const auto view64 = ReadKey(kView64, kDevice0404);

  ASSERT_EQ(RunToEnd("/m"), 0u);

  // No installation files were written in this test, so the installation path is empty and the
  // expected program path is just \VORNConfig.exe.
  KeyValues expected = Expected0404("C:\\windows\\syswow64", "\\j2534VORN32.dll", "");
  // Laid over the fresh values, so the comparison demands both at once: fixed values repaired, the
  // user's four kept.
  for (const auto& [name, value] : users) expected[name] = value;
  EXPECT_EQ(ReadKey(kView32, kDevice0404), expected);
  EXPECT_EQ(ReadKey(kView32, kDevice0500), own0500);
  EXPECT_EQ(ReadKey(kView64, kDevice0404), view64) << "the repair leaves the 64-bit view alone";
}

TEST_F(InstallerModes, EachModeExitsOneAndNamesWhatItCouldNotWriteOrRemove) {
  // The tail of each expected line. The system's own text is looked up, so the test does not
  // depend on its wording or language.
  const std::string denied = ": " + SystemText(ERROR_ACCESS_DENIED) + " (Windows error 5)";
  struct Case {
    const char* title;
    const char* arguments;
    // An ASSERT inside one of these functions ends only that function, not the test.
    std::function<void()> spoil;  // after a clean "create /m"
    std::vector<std::string> lines;
  };
  // The number of lines matters as well as their text: "create" fails once when removing the
  // locked key and once when writing it, so its line is expected twice.
  const Case cases[] = {
      {"create, with the 64-bit view's 04.04 key locked",
       "create /m",
       [] { ASSERT_TRUE(MakeUnopenable(kView64, kDevice0404)); },
       // Neither removed nor made afresh.
       {"VORNConfig: the API 04.04 registration (64-bit view)" + denied,
        "VORNConfig: the API 04.04 registration (64-bit view)" + denied}},
      {"delete, with a key below the device key",
       "delete",
       [] {
         // The child keeps the device key from being empty, and Windows refuses to delete a key
         // that still has subkeys.
         WriteKey(kView32, std::string(kDevice0500) + "\\Child", {{"Kept", Number(1)}});
       },
       {"VORNConfig: the API 05.00 registration (32-bit view)" + denied}},
      {"quiet start, with the dialog's source key locked",
       "/m",
       [] { ASSERT_TRUE(MakeUnopenable(kView32, kDevice0404)); },
       {"VORNConfig: the API 04.04 registration (32-bit view)" + denied}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Clean();
    // Each case starts from a complete and successful installation, so the only obstacle is the
    // one its spoil adds.
    ASSERT_EQ(RunToEnd("create /m"), 0u);
    c.spoil();
    // RunCaptured and not RunToEnd, because the messages on standard error are compared too.
    const CapturedRun run = RunCaptured(ProgramPath(), c.arguments, kProgramEndWait);
    EXPECT_EQ(run.exitCode, 1u);
    std::string expected;
    // Plain newlines are enough, since RunCaptured removes the carriage returns.
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(run.out, "");
  }
  Clean();
  // The counterpart without an obstacle: status 0 and no message, so the lines above come from the
  // failures and not from every run.
  const CapturedRun healthy = RunCaptured(ProgramPath(), "create /m", kProgramEndWait);
  EXPECT_EQ(healthy.exitCode, 0u);
  EXPECT_EQ(healthy.err, "");
}

}  // namespace
}  // namespace vorn::testing
