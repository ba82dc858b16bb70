// The main dialog, driven as a user drives it: VORNConfig.exe under Wine on
// the virtual display, its controls clicked and read through window messages.
#include <gtest/gtest.h>

#include <string>

#include "tests/end_to_end/program_fixture.h"

namespace vorn::testing {
namespace {

constexpr char kCaption[] = "VORN Config Utility";
// These numbers are unique only within one dialog. 1013 and 1014 are buttons here, while in the
// Logging Configuration window the same numbers name check boxes, so each lookup needs the right
// parent window.
constexpr int kSave = 1000, kCancel = 1008, kLoggingOn = 1012, kConfiguration = 1013, kPinSwitching = 1014,
              kDeviceList = 1024;
// Compared as one whole string with the control's text, so the order, the counts and the blanks
// after the commas all matter.
constexpr char kProtocols[] =
    "CAN:4, ISO15765:4, ISO15765_PS:3, CAN_PS:3, FD_ISO15765_PS:3, FD_CAN_PS:3, ETHERNET_NDIS:1, "
    "CAN_CH1:1, CAN_CH2:1, CAN_CH3:1, CAN_CH4:1, ISO15765_CH1:1, ISO15765_CH2:1, ISO15765_CH3:1, "
    "ISO15765_CH4:1, FD_ISO15765_CH1:1, FD_ISO15765_CH2:1, FD_ISO15765_CH3:1, FD_ISO15765_CH4:1, "
    "FD_CAN_CH1:1, FD_CAN_CH2:1, FD_CAN_CH3:1, FD_CAN_CH4:1";

class MainDialog : public ProgramTest {
 protected:
  // The message's lParam is fixed at 0, so this suits queries such as CB_GETCOUNT and CB_GETCURSEL
  // but not messages that pass a pointer there.
  static LRESULT ListMessage(HWND dialog, UINT message, WPARAM wParam = 0) {
    return ::SendMessageA(::GetDlgItem(dialog, kDeviceList), message, wParam, 0);
  }
  // OK, then the box that names what it could not save: `line`, under its
  // heading; the dialog stays until the user has read it and pressed OK.
  static void SaveAndReadUnsaved(const Program& program, HWND dialog, const std::string& line) {
    // Posted, not sent: the handler does not return while its message box is open, and a sent
    // click would hold this thread before it could look for the box.
    PostClick(dialog, kSave);
    HWND unsaved = program.WaitForMessageBox(dialog);
    // A fatal assertion ends only this helper. The calling test goes on to its own wait for the
    // program's end.
    ASSERT_NE(unsaved, nullptr);
    // 0xFFFF is the identifier of the text control in a standard message box. The comparison
    // covers the whole text, so a second unsaved item in the list would fail the test as well.
    EXPECT_EQ(ControlText(unsaved, 0xFFFF), "These settings could not be saved:\n\n" + line);
    EXPECT_TRUE(::IsWindow(dialog));
    Click(unsaved, IDOK);
  }
};

TEST_F(MainDialog, FreshStartShowsTheRegistrationAndOkSavesTheUsersChoices) {
  Program program("");
  HWND dialog = program.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);

  // No "create /m" ran before this start, unlike in the other tests. There the registrations
  // already exist and Cancel is enabled.
  EXPECT_FALSE(IsEnabled(dialog, kCancel)) << "registrations were written afresh";
  EXPECT_FALSE(IsChecked(dialog, kLoggingOn));
  EXPECT_FALSE(IsEnabled(dialog, kConfiguration));
  EXPECT_EQ(ControlText(dialog, 1001), "Zandor Instruments");
  EXPECT_EQ(ControlText(dialog, 1002), "VORN");
  EXPECT_EQ(ControlText(dialog, 1003), kProtocols);
  EXPECT_EQ(ControlText(dialog, 1004), "\\VORNConfig.exe");
  EXPECT_EQ(ControlText(dialog, 1005), "04.04, 05.00");
  EXPECT_EQ(ControlText(dialog, 1006), "10");
  EXPECT_EQ(ControlText(dialog, 1010), "RP1210-C");
  EXPECT_EQ(ControlText(dialog, 1011), "04.04");
  EXPECT_EQ(ListMessage(dialog, CB_GETCOUNT), 1);
  EXPECT_EQ(ListMessage(dialog, CB_GETCURSEL), 0);
  EXPECT_EQ(ControlText(dialog, kDeviceList), "192.168.1.1");

  Click(dialog, kLoggingOn);
  ChooseErrorOnlyAppended(program, dialog);

  // Pins 12, 13 to channel 9 in the pin switching dialog.
  PostClick(dialog, kPinSwitching);
  // The pin lists are set by index, counted from 0: index 8 in control 1019 is the ninth entry,
  // which the registry check below expects as channel 9. CB_SETCURSEL sends the dialog no change
  // notice, so the choice has to be picked up when OK is pressed.
  HWND pins = program.WaitForWindow("Pin Switching Configuration");
  ASSERT_NE(pins, nullptr);
  ::SendMessageA(::GetDlgItem(pins, 1019), CB_SETCURSEL, 8, 0);
  Click(pins, IDOK);

  ::SendMessageA(::GetDlgItem(dialog, kDeviceList), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10.20.30.40"));
  // OK creates the settings file with both sections when it is missing.
  ::DeleteFileA(WindowsFile("ZIVORN.ini").c_str());
  Click(dialog, kSave);
  // The optional is true for any exit code, 0 included, so this asserts only that the program
  // ended in time. The registry and the settings file may be read only after that.
  ASSERT_TRUE(program.Wait(kProgramEndWait));

  // One OK has to reach four keys: two API versions, each in the 32-bit and the 64-bit view of the
  // registry.
  for (REGSAM view : {kView32, kView64}) {
    const auto key0404 = ReadKey(view, kDevice0404);
    const auto key0500 = ReadKey(view, kDevice0500);
    ASSERT_TRUE(key0404 && key0500);
    EXPECT_EQ(key0404->at("IPAddress"), Text("10.20.30.40"));
    EXPECT_EQ(key0404->at("PortNum"), Number(7000));
    // The address belongs to the 04.04 key alone, while logging and pins are expected in both
    // keys.
    EXPECT_EQ(key0500->count("IPAddress"), 0u);
    // Pointers into the two optionals let one loop check both maps without copying them.
    for (const auto* key : {&*key0404, &*key0500}) {
      EXPECT_EQ(key->at("Logging"), Number(0x80000001u));
      EXPECT_EQ(key->at("DWCAN J1962 Pins 12, 13"), Number(9));
      EXPECT_EQ(key->at("DWCAN J1962 Pins 6, 14"), Number(1));
    }
  }
  const std::string ini = WindowsFile("ZIVORN.ini");
  EXPECT_EQ(IniValue(ini, "DeviceInformation1", "IPAddress"), "10.20.30.40");
  // The settings file splits the logging word into two entries: 0x80000001 in the registry goes
  // with level 1 and mode 1 here, whereas 7 goes with level 4 and mode 0 in the next test.
  EXPECT_EQ(IniValue(ini, "VendorInformation", "DebugLevel"), "1");
  EXPECT_EQ(IniValue(ini, "VendorInformation", "DebugMode"), "1");
}

TEST_F(MainDialog, TheLoggingSwitchSetsAllRecordsAndForgetsAnEarlierChoice) {
  // Writes the registrations beforehand, so that the start under test finds them in place and
  // leaves Cancel enabled.
  ASSERT_TRUE(RunToEnd("create /m"));
  Program program("");
  HWND dialog = program.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsEnabled(dialog, kCancel));

  // A pin choice left with Cancel never reaches the main dialog.
  PostClick(dialog, kPinSwitching);
  HWND pins = program.WaitForWindow("Pin Switching Configuration");
  ASSERT_NE(pins, nullptr);
  ::SendMessageA(::GetDlgItem(pins, 1017), CB_SETCURSEL, 11, 0);
  Click(pins, IDCANCEL);

  Click(dialog, kLoggingOn);
  ChooseErrorOnlyAppended(program, dialog);
  // Switching off and on again has to drop the choice just made. If it survived, the Logging value
  // below would be 0x80000001 instead of 7.
  Click(dialog, kLoggingOn);
  EXPECT_FALSE(IsEnabled(dialog, kConfiguration));
  Click(dialog, kLoggingOn);
  EXPECT_TRUE(IsEnabled(dialog, kConfiguration));
  Click(dialog, kSave);
  ASSERT_TRUE(program.Wait(kProgramEndWait));

  EXPECT_EQ(ReadKey(kView32, kDevice0500)->at("Logging"), Number(7));
  // Still 1, the value a start without any pin choice also leaves, although another entry was
  // selected before the pin dialog was cancelled.
  EXPECT_EQ(ReadKey(kView32, kDevice0500)->at("DWCAN J1962 Pins 6, 14"), Number(1));
  const std::string ini = WindowsFile("ZIVORN.ini");
  EXPECT_EQ(IniValue(ini, "VendorInformation", "DebugLevel"), "4");
  EXPECT_EQ(IniValue(ini, "VendorInformation", "DebugMode"), "0");
}

TEST_F(MainDialog, StoredLoggingIsShownAndCancelAsksBeforeEndingWithoutSaving) {
  ASSERT_TRUE(RunToEnd("create /m"));
  KeyValues logging{{"Logging", Number(0x80000001u)}};
  // Adds or replaces the Logging value only; the other values from "create /m" stay in the key.
  WriteKey(kView32, kDevice0404, logging);
  // Taken after the planted value and before the program starts, so the comparison at the end
  // covers everything the program might change in this key.
  const auto before = ReadKey(kView32, kDevice0404);

  Program program("");
  HWND dialog = program.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsChecked(dialog, kLoggingOn));
  EXPECT_TRUE(IsEnabled(dialog, kConfiguration));
  EXPECT_TRUE(IsEnabled(dialog, kCancel));

  // The logging configuration dialog shows the stored word; Cancel keeps it.
  PostClick(dialog, kConfiguration);
  HWND configuration = program.WaitForWindow("Logging Configuration");
  ASSERT_NE(configuration, nullptr);
  EXPECT_EQ(::GetWindow(configuration, GW_OWNER), dialog);
  EXPECT_FALSE(::IsWindowEnabled(dialog)) << "the settings dialog is modal to the main dialog";
  // The planted 0x80000001 has to appear as 1013 and 1016 checked and the other three clear.
  EXPECT_TRUE(IsChecked(configuration, 1013));
  EXPECT_FALSE(IsChecked(configuration, 1014));
  EXPECT_FALSE(IsChecked(configuration, 1015));
  EXPECT_TRUE(IsChecked(configuration, 1016));
  EXPECT_FALSE(IsChecked(configuration, 1017));
  Click(configuration, IDCANCEL);

  // The About item of the system menu (any value in the low four bits).
  ::PostMessageA(dialog, WM_SYSCOMMAND, 0x0013, 0);
  // Windows uses the low four bits of a system command itself, so a handler has to mask them:
  // 0x0013 & 0xFFF0 is 0x0010. A direct comparison with the item's number would miss this message.
  HWND about = program.WaitForWindow("About");
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(dialog)) << "the About box is modal to the main dialog";
  const std::string text = ControlText(about, 1018);
  // rfind with start position 0 can match only at the very beginning, which makes this a prefix
  // test. The text between this prefix and the last line is left open.
  EXPECT_EQ(text.rfind("VORNConfig.exe\nVersion 3.04\n", 0), 0u) << text;
  // 18 is the length of "Zandor Instruments", so this compares the end of the text.
  EXPECT_EQ(text.substr(text.size() - 18), "Zandor Instruments") << text;
  Click(about, IDOK);

  // Edits that Cancel must not lose while the user changes their mind.
  ::SendMessageA(::GetDlgItem(dialog, kDeviceList), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10.1.1.1"));
  // Logging was on from the stored word, so this click switches it off, giving Cancel a second
  // unsaved edit to preserve.
  Click(dialog, kLoggingOn);
  // The order matters: IDCANCEL takes back the cancelling and keeps the dialog, then IDOK confirms
  // it and ends the program.
  for (const int answer : {IDCANCEL, IDOK}) {
    // A posted click goes straight to the dialog and would work on a disabled button too, so the
    // button's state is checked separately.
    ASSERT_TRUE(IsEnabled(dialog, kCancel));
    PostClick(dialog, kCancel);
    HWND warning = program.WaitForWindow("Warning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(ControlText(warning, 0xFFFF), "The current settings will not be used if cancelled.");
    Click(warning, answer);
    if (answer == IDCANCEL) {
      // An empty result means that the program was still running after the full 300 ms.
      EXPECT_FALSE(program.Wait(300)) << "the dialog stays open";
      EXPECT_TRUE(::IsWindow(dialog));
      EXPECT_EQ(ControlText(dialog, kDeviceList), "10.1.1.1");
      EXPECT_FALSE(IsChecked(dialog, kLoggingOn));
      EXPECT_FALSE(IsEnabled(dialog, kConfiguration));
    }
  }
  ASSERT_TRUE(program.Wait(kProgramEndWait));
  EXPECT_EQ(ReadKey(kView32, kDevice0404), before);
  EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "VendorInformation", "DebugLevel"), std::nullopt);
}

TEST_F(MainDialog, ShowsTheStoredAddressAloneAndFixedTextsWhateverTheKeyHolds) {
  ASSERT_TRUE(RunToEnd("create /m"));
  WriteKey(kView32, kDevice0404,
           {{"IPAddress", Text("")}, {"FunctionLibrary", Text("C:\\elsewhere.dll")}, {"APIVersion", Text("01.00")}});
  Program program("");
  HWND dialog = program.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);
  // An empty stored address still makes one list entry, and that entry is selected.
  EXPECT_EQ(ListMessage(dialog, CB_GETCOUNT), 1);
  EXPECT_EQ(ListMessage(dialog, CB_GETCURSEL), 0);
  EXPECT_EQ(ControlText(dialog, kDeviceList), "");
  EXPECT_EQ(ControlText(dialog, 1005), "04.04, 05.00");
  EXPECT_EQ(ControlText(dialog, 1010), "RP1210-C");

  ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  // No warning is answered here, so closing through the system menu has to end the program without
  // asking, unlike the Cancel button.
  ASSERT_TRUE(program.Wait(kProgramEndWait));
  // Nothing was saved from the dialog, so the planted "C:\\elsewhere.dll" can only have been
  // replaced before the window was closed.
  EXPECT_EQ(ReadKey(kView32, kDevice0404)->at("FunctionLibrary"), Text("C:\\windows\\syswow64\\j2534VORN32.dll"))
      << "repaired at start-up";
}

TEST_F(MainDialog, WithItsSourceKeyUnopenableOkWritesOnlyWhatTheUserTyped) {
  ASSERT_TRUE(RunToEnd("create /m"));
  // The 64-bit key gets an address and a port that differ from the defaults, so that a save which
  // copied defaults over it would show.
  WriteKey(kView64, kDevice0404, {{"IPAddress", Text("10.1.2.3")}, {"PortNum", Number(7100)}});
  ::WritePrivateProfileStringA("DeviceInformation1", "IPAddress", "10.1.2.3", WindowsFile("ZIVORN.ini").c_str());
  // The key has to be blocked before the program starts, because the dialog's contents are read
  // from it.
  ASSERT_TRUE(MakeUnopenable(kView32, kDevice0404));
  const auto view64Before = ReadKey(kView64, kDevice0404);
  const auto own0500Before = ReadKey(kView32, kDevice0500);
  const auto view64_0500Before = ReadKey(kView64, kDevice0500);

  Program program("");
  HWND dialog = program.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ControlText(dialog, kDeviceList), "") << "nothing could be read";
  ::SendMessageA(::GetDlgItem(dialog, kDeviceList), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10.9.8.7"));
  // The one registration OK could not reach is named, with why it could not be opened.
  SaveAndReadUnsaved(program, dialog, "The API 04.04 registration (32-bit view): " + SystemText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(program.Wait(kProgramEndWait), 1u) << "not everything was written";

  // The expected key is the earlier snapshot with one value replaced, so a change to any other
  // value fails the comparison.
  KeyValues expected = *view64Before;
  expected["IPAddress"] = Text("10.9.8.7");
  EXPECT_EQ(ReadKey(kView64, kDevice0404), expected) << "port, logging and pins kept";
  EXPECT_EQ(ReadKey(kView32, kDevice0500), own0500Before);
  EXPECT_EQ(ReadKey(kView64, kDevice0500), view64_0500Before);
  const std::string ini = WindowsFile("ZIVORN.ini");
  EXPECT_EQ(IniValue(ini, "DeviceInformation1", "IPAddress"), "10.9.8.7");
  // The user did not touch logging, so no level may appear in the settings file, even though the
  // address there is updated.
  EXPECT_EQ(IniValue(ini, "VendorInformation", "DebugLevel"), std::nullopt);
}

TEST_F(MainDialog, OkNamesEachRegistrationItCouldNotSaveAndStillSavesTheRest) {
  ASSERT_TRUE(RunToEnd("create /m"));
  Program program("");
  HWND dialog = program.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);
  // Removed from outside while the dialog holds it open: Windows refuses
  // every later write through that handle.
  DeleteTree(kView32, kDevice0500);
  // A probe with a key of the test's own: created, deleted while its handle is open, then written
  // to. It shows that the platform returns ERROR_KEY_DELETED, the code whose text the message box
  // is expected to show.
  UniqueRegistryKey gone;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\VornDeletedProbe", 0, nullptr, 0, KEY_ALL_ACCESS | kView32,
                              nullptr, gone.Put(), nullptr),
            ERROR_SUCCESS);
  ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "Software\\VornDeletedProbe", kView32, 0);
  const DWORD refused = 1;
  EXPECT_EQ(::RegSetValueExA(gone.Get(), "Probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&refused), 4),
            ERROR_KEY_DELETED)
      << "this Windows refuses writes into a deleted key";

  ::SendMessageA(::GetDlgItem(dialog, kDeviceList), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10.4.4.4"));
  Click(dialog, kLoggingOn);
  SaveAndReadUnsaved(program, dialog, "The API 05.00 registration (32-bit view): " + SystemText(ERROR_KEY_DELETED));
  EXPECT_EQ(program.Wait(kProgramEndWait), 1u);
  EXPECT_EQ(ReadKey(kView32, kDevice0404)->at("IPAddress"), Text("10.4.4.4"));
  EXPECT_EQ(ReadKey(kView64, kDevice0500)->at("Logging"), Number(7));
  // The refused write must not bring the deleted key back.
  EXPECT_FALSE(KeyExists(kView32, kDevice0500));

  // With every key back in place, OK shows nothing more and the run succeeds.
  ASSERT_TRUE(RunToEnd("create /m"));
  // The first program has already ended, so its object, which lives until the end of the test,
  // does not disturb this second run.
  Program again("");
  dialog = again.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);
  Click(dialog, kLoggingOn);
  // Posted although no box is expected: should one appear, the wait below runs out and the test
  // fails instead of hanging.
  PostClick(dialog, kSave);
  EXPECT_EQ(again.Wait(kProgramEndWait), 0u);
}

// Addresses that Windows' inet_addr reads otherwise than a person does, or
// that the settings file would store otherwise than the registry, are
// refused on OK with a box that names the text and the rule; the dialog stays
// with the text as typed, and nothing is written. A valid one is then saved
// exactly as typed.
TEST_F(MainDialog, OkRefusesAnAddressWindowsWouldReadOtherwiseAndKeepsTheOldOne) {
  ASSERT_TRUE(RunToEnd("create /m"));
  const std::string ini = WindowsFile("ZIVORN.ini");
  Program program("");
  HWND dialog = program.WaitForWindow(kCaption);
  ASSERT_NE(dialog, nullptr);
  for (const char* typed : {"192.168.001.010", " 10.0.0.1"}) {
    SCOPED_TRACE(typed);
    ::SendMessageA(::GetDlgItem(dialog, kDeviceList), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed));
    PostClick(dialog, kSave);
    HWND refusal = program.WaitForMessageBox(dialog);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(ControlText(refusal, 0xFFFF), "\"" + std::string(typed) +
                                                "\" is not a device address.\n\nType a dotted IPv4 address (four "
                                                "decimal parts 0 to 255, no leading zeros, no blanks), for example "
                                                "192.168.1.20, or leave it empty.");
    Click(refusal, IDOK);
    EXPECT_TRUE(::IsWindow(dialog)) << "the dialog stays for the user to correct the address";
    EXPECT_EQ(ControlText(dialog, kDeviceList), typed);
    for (REGSAM view : {kView32, kView64}) EXPECT_EQ(ReadKey(view, kDevice0404)->at("IPAddress"), Text("192.168.1.1"));
    EXPECT_EQ(IniValue(ini, "DeviceInformation1", "IPAddress"), "192.168.1.1");
  }
  ::SendMessageA(::GetDlgItem(dialog, kDeviceList), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10.0.0.9"));
  // The same dialog is used again, which shows that the earlier refusals left it able to save.
  PostClick(dialog, kSave);
  EXPECT_EQ(program.Wait(kProgramEndWait), 0u);
  for (REGSAM view : {kView32, kView64}) EXPECT_EQ(ReadKey(view, kDevice0404)->at("IPAddress"), Text("10.0.0.9"));
  EXPECT_EQ(IniValue(ini, "DeviceInformation1", "IPAddress"), "10.0.0.9");
}

}  // namespace
}  // namespace vorn::testing
