// What the main dialog loads, repairs and saves, over the in-memory registry
// and settings files.
#include "settings/registration_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "store/registry_layout.h"
#include "tests/store/registration_fixture.h"
#include "tests/support/device_constants.h"
#include "tests/support/forwarding_profile_files.h"
#include "tests/support/windows_status_printer.h"

namespace vorn::testing {
namespace {

// Where a device key's path names its API version.
constexpr std::size_t kApiOffset = sizeof "Software\\PassThruSupport." - 1;

// The stored form of a registry text, its terminating zero included: "VORN" becomes five bytes and
// an empty text one zero byte.
std::vector<std::uint8_t> TextBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// The stored form of a registry number, lowest byte first: 7100 is 0x1BBC and becomes BC 1B 00 00.
std::vector<std::uint8_t> NumberBytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

class SessionTest : public RegistrationTest {
 protected:
  // A registration as an earlier start left it, with user choices in it.
  void SeedExistingRegistration() {
    // A first session creates the registrations with their defaults, in both views only if the
    // test has set wow64 before the call. The user's values then go into the 32-bit API 04.04 key
    // alone; the others keep the defaults.
    RegistrationSession first(env_);
    EXPECT_TRUE(first.ObtainRegistrations().empty());
    registry_.SeedText(RegView::Own32, kDevice0404, "IPAddress", "10.1.2.3");
    registry_.SeedNumber(RegView::Own32, kDevice0404, "PortNum", 7100);
    registry_.SeedNumber(RegView::Own32, kDevice0404, "Logging", LogError | LogAppend);
    registry_.SeedNumber(RegView::Own32, kDevice0404, "DWCAN J1962 Pins 1, 9", 9);
    first.CloseKeys();
    // The log is emptied so that a test sees the accesses of its own session and not those of this
    // preparation.
    registry_.ClearAccesses();
  }

  // Gives nothing both for a missing key and for a missing value. Callers that go straight to the
  // data rely on the value being there.
  std::optional<MemoryRegistry::StoredValue> Value(RegView view, const char* path, const char* name) {
    const auto values = registry_.Values(view, path);
    if (!values) return std::nullopt;
    for (const auto& value : *values) {
      if (value.name == name) return value;
    }
    return std::nullopt;
  }
};

TEST_F(SessionTest, FreshStartCreatesEveryRegistrationAndShowsItsDefaults) {
  system_.wow64 = true;
  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  // 1 tells that registrations were made afresh; the second start below, which finds them all,
  // gets 0.
  EXPECT_EQ(session.FreshRegistration(), 1);
  for (RegKey* slot : {&session.Keys().Key0404, &session.Keys().Key0500, &session.Keys().Key0404View64,
                       &session.Keys().Key0500View64}) {
    EXPECT_TRUE(slot->IsOpen());
  }

  DeviceSettings shown;
  // A value that no default has, set before loading, so that it shows whether the load writes to
  // this field.
  shown.PinSwitch.SwcanPin1 = 5;
  session.LoadRegistration(shown);
  EXPECT_EQ(shown.Vendor, "Zandor Instruments");
  EXPECT_EQ(shown.Name, "VORN");
  // No settings file names a directory here, so the directory part is empty and the path begins
  // with the backslash.
  EXPECT_EQ(shown.ConfigApplication, "\\VORNConfig.exe");
  EXPECT_EQ(shown.APIVersions, "04.04, 05.00");
  EXPECT_EQ(shown.RP1210Version, "RP1210-C");
  EXPECT_EQ(shown.TimeStampResolution, 10u);
  EXPECT_EQ(shown.ProductVersion, "04.04");
  EXPECT_EQ(shown.IPAddress, "192.168.1.1");
  EXPECT_EQ(shown.PortNum, 7000u);
  EXPECT_EQ(shown.Logging, 0u);
  EXPECT_EQ(shown.PinSwitch.Pins6And14, 1u);
  EXPECT_EQ(shown.PinSwitch.Pins3And11, 2u);
  EXPECT_EQ(shown.PinSwitch.Pins12And13, 3u);
  EXPECT_EQ(shown.PinSwitch.Pins1And9, 4u);
  EXPECT_EQ(shown.PinSwitch.SwcanPin1, 5u) << "loaded from nowhere";
  EXPECT_EQ(shown.ProtocolsSupported, "") << "composed by the repair, not loaded";

  // The next start finds all four again and writes nothing afresh.
  session.CloseKeys();
  // Emptied so that the check for no value writes covers the second start alone.
  registry_.ClearAccesses();
  RegistrationSession next(env_);
  EXPECT_TRUE(next.ObtainRegistrations().empty());
  EXPECT_EQ(next.FreshRegistration(), 0);
  EXPECT_TRUE(registry_.ValueWrites().empty());
}

TEST_F(SessionTest, OnThirtyTwoBitWindowsOnlyTheOwnViewIsObtainedAndClosed) {
  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  EXPECT_TRUE(session.Keys().Key0404.IsOpen());
  EXPECT_TRUE(session.Keys().Key0500.IsOpen());
  EXPECT_FALSE(session.Keys().Key0404View64.IsOpen());
  EXPECT_TRUE(registry_.AllKeys(RegView::Native64).empty());
  for (const auto& access : registry_.Accesses()) EXPECT_EQ(access.view, RegView::Own32);
  // Recognising a key takes a handle of its own for reading. Two open handles mean that just the
  // two device keys' writing handles are left, and zero after CloseKeys that nothing leaks.
  EXPECT_EQ(registry_.OpenHandleCount(), 2u);
  session.CloseKeys();
  EXPECT_EQ(registry_.OpenHandleCount(), 0u);
}

TEST_F(SessionTest, StartUpOpensTheKeysInTheirOrderAndAsksTheProbeOnce) {
  system_.wow64 = true;
  SeedExistingRegistration();
  // The session that seeded the registrations asked the probe as well, so the test counts from
  // here.
  const int probesBefore = system_.Wow64Probes();
  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  EXPECT_EQ(system_.Wow64Probes() - probesBefore, 1);
  std::vector<std::string> opened;
  for (const auto& access : registry_.Accesses()) {
    // Failed opens and opens of other keys are passed over; what remains is the order in which the
    // device keys themselves were opened.
    if (access.access == MemoryRegistry::Access::Open && access.status == kRegSuccess &&
        (access.keyPath == kDevice0404 || access.keyPath == kDevice0500)) {
      opened.push_back((access.view == RegView::Own32 ? "32 " : "64 ") + access.keyPath.substr(kApiOffset, 5) +
                       (access.accessAsked == KeyAccess::Read ? " read" : " write"));
    }
  }
  // Each is recognised by reading, then opened for writing.
  EXPECT_EQ(opened, (std::vector<std::string>{"32 04.04 read", "32 04.04 write", "32 05.00 read", "32 05.00 write",
                                              "64 04.04 read", "64 04.04 write", "64 05.00 read", "64 05.00 write"}));
}

TEST_F(SessionTest, OnlyTheSixtyFourBitSettingsFileGivesOnlyTheSixtyFourBitViewItsDirectory) {
  system_.wow64 = true;
  // The file for the 32-bit view is left out on purpose: its registrations must end up with an
  // empty directory and not borrow the one meant for the 64-bit view.
  profiles_.Seed("C:\\windows\\j2534VORN64.INI", "DefaultDirectory", "PresentPath", "D:\\VORN");
  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  DeviceSettings shown;
  session.LoadRegistration(shown);
  // The repair rewrites these paths in the 32-bit view's API 04.04 key, so checking after it shows
  // that it does not pick up the other view's directory either.
  EXPECT_TRUE(session.RepairRegistration(shown).empty());
  for (const char* path : {kDevice0404, kDevice0500}) {
    EXPECT_EQ(Value(RegView::Native64, path, "ConfigApplication")->data, TextBytes("D:\\VORN\\VORNConfig.exe"));
    EXPECT_EQ(Value(RegView::Native64, path, "LoggingDirectory")->data, TextBytes("D:\\VORN\\Logs"));
    EXPECT_EQ(Value(RegView::Own32, path, "ConfigApplication")->data, TextBytes("\\VORNConfig.exe"));
    EXPECT_EQ(Value(RegView::Own32, path, "LoggingDirectory")->data, TextBytes("\\Logs"));
  }
}

TEST_F(SessionTest, UnreadableValuesShowEmptyTextOrZeroNeverAnEarlierValue) {
  // A recognised key with "Logging" missing right after a readable "PortNum",
  // a text without its zero (readable: its bytes are the text), a text too
  // large to read, a number shorter than four bytes, and no pin values.
  testing::SeedDeviceKey(registry_, RegView::Own32, kDevice0404, "Zandor Instruments", "VORN");
  // Both keys are seeded so that the session recognises them and makes neither afresh; a fresh key
  // would come with defaults in place of the gaps this test needs.
  testing::SeedDeviceKey(registry_, RegView::Own32, kDevice0500, "Zandor Instruments", "VORN");
  registry_.SeedNumber(RegView::Own32, kDevice0404, "PortNum", 7100);
  registry_.SeedTextWithoutZero(RegView::Own32, kDevice0404, "ConfigApplication", "C:\\x");
  registry_.SeedText(RegView::Own32, kDevice0404, "ProductVersion", std::string(5000, 'v'));
  registry_.SeedValue(RegView::Own32, kDevice0404, "TimeStampResolution (microseconds)", kRegDword, {10, 0});
  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  ASSERT_EQ(session.FreshRegistration(), 0);

  DeviceSettings shown;
  session.LoadRegistration(shown);
  EXPECT_EQ(shown.PortNum, 7100u);
  // "Logging" is read right after "PortNum"; a read that left its buffer as it was would show 7100
  // here.
  EXPECT_EQ(shown.Logging, 0u);
  EXPECT_EQ(shown.ConfigApplication, "C:\\x");
  EXPECT_EQ(shown.ProductVersion, "");
  // Two bytes are not taken for a number, even though read as the low half they would give 10.
  EXPECT_EQ(shown.TimeStampResolution, 0u);
  EXPECT_EQ(shown.PinSwitch.Pins6And14, 0u);
  EXPECT_NE(session.LastRegistryStatus(), kRegSuccess) << "the last read (a missing pin value) failed";

  // The repair restores a missing "Logging", and one stored short: the
  // user's word from a registration that holds one, else 0; never the
  // "PortNum" read before it.
  registry_.SeedNumber(RegView::Own32, kDevice0500, "Logging", LogError | LogAppend);
  // The settings still hold the 0 shown for the missing word. The repair must not write that 0
  // while the API 05.00 key has the user's word, which was put there after the load.
  EXPECT_TRUE(session.RepairRegistration(shown).empty());
  EXPECT_EQ(Value(RegView::Own32, kDevice0404, "Logging")->data, NumberBytes(LogError | LogAppend));
  EXPECT_EQ(shown.Logging, LogError | LogAppend) << "shown as restored";
  // Now the word is there but two bytes long. Loading again shows it as unreadable, and the repair
  // takes the API 05.00 key's word once more.
  registry_.SeedValue(RegView::Own32, kDevice0404, "Logging", kRegDword, {7, 0});
  session.LoadRegistration(shown);
  EXPECT_TRUE(session.RepairRegistration(shown).empty());
  EXPECT_EQ(Value(RegView::Own32, kDevice0404, "Logging")->data, NumberBytes(LogError | LogAppend));
}

// "Logging" of the shown registration, by how it is stored: what the repair
// leaves in it. Only a word whose reading was refused stays as it is.
TEST_F(SessionTest, RepairRestoresLoggingThatIsMissingOrOfAnotherKindAndLeavesARefusedOne) {
  struct Case {
    const char* title;
    std::function<void(MemoryRegistry&)> store;
    // The other key's word, 5, differs from the 6 stored in some cases and from the fallback 0, so
    // the result tells which source was used.
    bool otherHoldsAWord;  // the API 05.00 registration holds 5
    std::optional<std::vector<std::uint8_t>> left;
  };
  // A text counts like a missing value and is replaced. A refused read is different: a word is
  // there but unknown, so it must not be overwritten, and the stored 6 stays although the other
  // key offers 5.
  const Case cases[] = {
      {"a number", [](MemoryRegistry& r) { r.SeedNumber(RegView::Own32, kDevice0404, "Logging", 6); }, true,
       NumberBytes(6)},
      {"missing, another registration holds a word", [](MemoryRegistry&) {}, true, NumberBytes(5)},
      {"missing, none holds one", [](MemoryRegistry&) {}, false, NumberBytes(0)},
      {"as text", [](MemoryRegistry& r) { r.SeedText(RegView::Own32, kDevice0404, "Logging", "7777"); }, true,
       NumberBytes(5)},
      {"reading refused",
       [](MemoryRegistry& r) {
         r.SeedNumber(RegView::Own32, kDevice0404, "Logging", 6);
         r.RefuseValueRead(RegView::Own32, kDevice0404, "Logging");
       },
       true, NumberBytes(6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case has a registry of its own, since the word left by one case would be a source for
    // the next. The fixture's other parts are shared.
    MemoryRegistry registry;
    RegistrationEnvironment env{registry, profiles_, system_, versions_};
    testing::SeedDeviceKey(registry, RegView::Own32, kDevice0404, "Zandor Instruments", "VORN");
    testing::SeedDeviceKey(registry, RegView::Own32, kDevice0500, "Zandor Instruments", "VORN");
    if (c.otherHoldsAWord) registry.SeedNumber(RegView::Own32, kDevice0500, "Logging", 5);
    c.store(registry);
    RegistrationSession session(env);
    DeviceSettings settings;
    // StartUp does the obtaining, loading and repairing in one call. It reports no failure even
    // where the read was refused, because no write failed.
    EXPECT_TRUE(session.StartUp(settings).empty());
    session.CloseKeys();
    const auto values = registry.Values(RegView::Own32, kDevice0404);
    std::optional<std::vector<std::uint8_t>> left;
    for (const auto& value : *values) {
      if (value.name == "Logging") left = value.data;
    }
    // Both sides are optional, so a "Logging" that is still missing after the repair fails here as
    // well.
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(SessionTest, RepairRestoresFixedValuesKeepsUserValuesAndTouchesNothingElse) {
  system_.wow64 = true;
  SeedExistingRegistration();
  // The directories appear after the registrations were created without one. The repair must
  // therefore change the 32-bit API 04.04 paths from "\VORNConfig.exe" to
  // "C:\VORN\VORNConfig.exe", while the 64-bit view keeps its old paths although its file now
  // names C:\VORN64.
  profiles_.Seed("C:\\windows\\j2534VORN32.INI", "DefaultDirectory", "PresentPath", "C:\\VORN");
  profiles_.Seed("C:\\windows\\j2534VORN64.INI", "DefaultDirectory", "PresentPath", "C:\\VORN64");
  // Only the 32-bit API 04.04 library has a version. That makes the two outcomes visible: "3.04.1"
  // for API 04.04 and the plain API version for API 05.00.
  versions_.files["C:\\windows\\syswow64\\j2534VORN32.dll"] = {std::string("3.04.1"), std::nullopt};
  // Damage to the fixed values that the repair must undo.
  registry_.SeedText(RegView::Own32, kDevice0404, "FunctionLibrary", "C:\\elsewhere.dll");
  registry_.SeedNumber(RegView::Own32, kDevice0404, "CAN_CH3", 0);
  registry_.SeedNumber(RegView::Own32, kDevice0404, "TimeStampResolution (microseconds)", 99);
  registry_.SeedText(RegView::Own32, kDevice0404, "APIVersion", "01.00");

  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  ASSERT_EQ(session.FreshRegistration(), 0);
  DeviceSettings shown;
  session.LoadRegistration(shown);
  // These copies are taken after obtaining and loading, so a later difference can come from the
  // repair alone.
  const auto before0500 = registry_.Values(RegView::Own32, kDevice0500);
  const auto before64 = registry_.Values(RegView::Native64, kDevice0404);
  const auto before0500View64 = registry_.Values(RegView::Native64, kDevice0500);
  registry_.ClearAccesses();
  EXPECT_TRUE(session.RepairRegistration(shown).empty());

  using Expected = std::tuple<const char*, std::vector<std::uint8_t>>;
  // The rows up to the time stamp resolution are fixed values, restored or set anew. The rows from
  // "Logging" on are the user's and must still be what SeedExistingRegistration stored.
  const Expected expected[] = {
      {"Vendor", TextBytes("Zandor Instruments")},
      {"Name", TextBytes("VORN")},
      {"ConfigApplication", TextBytes("C:\\VORN\\VORNConfig.exe")},
      {"LoggingDirectory", TextBytes("C:\\VORN\\Logs")},
      {"FunctionLibrary", TextBytes("C:\\windows\\syswow64\\j2534VORN32.dll")},
      {"APIVersion", TextBytes("04.04")},
      {"ProductVersion", TextBytes("3.04.1")},
      {"CAN_CH3", NumberBytes(1)},
      {"TimeStampResolution (microseconds)", NumberBytes(10)},
      {"Logging", NumberBytes(LogError | LogAppend)},
      {"IPAddress", TextBytes("10.1.2.3")},
      {"PortNum", NumberBytes(7100)},
      {"DWCAN J1962 Pins 1, 9", NumberBytes(9)},
  };
  for (const auto& [name, data] : expected) {
    const auto value = Value(RegView::Own32, kDevice0404, name);
    ASSERT_TRUE(value) << name;
    EXPECT_EQ(value->data, data) << name;
  }
  EXPECT_EQ(shown.ProtocolsSupported, ProtocolsSupportedText());

  // API 05.00: only "ProductVersion", from its own library, which has no
  // version: its own API version text, not the 04.04 library's version.
  auto after0500 = registry_.Values(RegView::Own32, kDevice0500);
  ASSERT_TRUE(after0500 && before0500);
  // Values are compared position by position with the earlier copy: the repair may replace the
  // data of one value but adds none and leaves their order alone.
  EXPECT_EQ(after0500->size(), before0500->size());
  for (std::size_t i = 0; i < after0500->size(); ++i) {
    const auto& value = (*after0500)[i];
    if (value.name == "ProductVersion") {
      EXPECT_EQ(value.data, TextBytes("05.00"));
    } else {
      EXPECT_EQ(value, (*before0500)[i]);
    }
  }
  EXPECT_EQ(registry_.Values(RegView::Native64, kDevice0404), before64);
  EXPECT_EQ(registry_.Values(RegView::Native64, kDevice0500), before0500View64);
  // The unchanged copies alone would not show a 64-bit write of the same data; the log does.
  for (const auto& write : registry_.ValueWrites()) EXPECT_EQ(write.view, RegView::Own32);
  EXPECT_FALSE(profiles_.FileExists("ZIVORN.ini") && profiles_.Get("ZIVORN.ini", "VendorInformation", "DebugLevel"))
      << "the repair writes no settings file";
}

TEST_F(SessionTest, RepairWritesItsValuesInTheirOrder) {
  SeedExistingRegistration();
  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  DeviceSettings shown;
  session.LoadRegistration(shown);
  // What is compared below is the repair's own sequence, without the writes that created or seeded
  // the keys.
  registry_.ClearAccesses();
  EXPECT_TRUE(session.RepairRegistration(shown).empty());

  std::vector<std::string> writes;
  for (const auto& write : registry_.ValueWrites()) {
    writes.push_back(write.keyPath.substr(kApiOffset, 5) + " " + write.valueName);
  }
  std::vector<std::string> expected = {"04.04 ConfigApplication", "04.04 Vendor", "04.04 FunctionLibrary",
                                       "04.04 Name"};
  // The channel is the outer loop: all four protocols of channel 1 come first, then those of
  // channel 2, sixteen values in all. The list of supported protocols goes the other way, protocol
  // by protocol.
  for (int channel = 1; channel <= 4; ++channel) {
    for (const char* format : {"CAN_CH%d", "ISO15765_CH%d", "FD_ISO15765_CH%d", "FD_CAN_CH%d"}) {
      char name[32];
      std::snprintf(name, sizeof name, format, channel);
      expected.push_back(std::string("04.04 ") + name);
    }
  }
  // "Logging" is among the writes although the stored word is readable; it is written back as
  // loaded. Address, port and pins are absent, as the repair does not write them.
  for (const char* write : {"04.04 TimeStampResolution (microseconds)", "04.04 APIVersion", "04.04 ProductVersion",
                            "05.00 ProductVersion", "04.04 Logging", "04.04 LoggingDirectory"}) {
    expected.push_back(write);
  }
  EXPECT_EQ(writes, expected);
}

TEST_F(SessionTest, RepairNamesTheLibraryOfTheSystemDirectoryOnThirtyTwoBitWindows) {
  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  DeviceSettings shown;
  session.LoadRegistration(shown);
  EXPECT_TRUE(session.RepairRegistration(shown).empty());
  // On 64-bit Windows the same library is named under syswow64, since that is where 32-bit
  // programs find their system libraries. Here it has to be system32.
  EXPECT_EQ(Value(RegView::Own32, kDevice0404, "FunctionLibrary")->data,
            TextBytes("C:\\windows\\system32\\j2534VORN32.dll"));
}

// The text is compared whole, because its separators and order are part of what is shown: seven
// counts, then the channels grouped by protocol.
TEST(ProtocolsSupportedText, ListsTheCountsThenTheSixteenChannels) {
  EXPECT_EQ(ProtocolsSupportedText(),
            "CAN:4, ISO15765:4, ISO15765_PS:3, CAN_PS:3, FD_ISO15765_PS:3, FD_CAN_PS:3, "
            "ETHERNET_NDIS:1, CAN_CH1:1, CAN_CH2:1, CAN_CH3:1, CAN_CH4:1, ISO15765_CH1:1, "
            "ISO15765_CH2:1, ISO15765_CH3:1, ISO15765_CH4:1, FD_ISO15765_CH1:1, "
            "FD_ISO15765_CH2:1, FD_ISO15765_CH3:1, FD_ISO15765_CH4:1, FD_CAN_CH1:1, "
            "FD_CAN_CH2:1, FD_CAN_CH3:1, FD_CAN_CH4:1");
}

// The dialog's switch gives the word (0 when off); the save stores it whole.
struct SaveCase {
  // Input and outcome of one save: the word as the dialog gives it, the number expected in the
  // registrations, and the two texts expected in ZIVORN.ini.
  LoggingFlags flags;
  std::uint32_t stored;
  const char* debugLevel;
  const char* debugMode;
};

TEST_F(SessionTest, SaveWritesTheLoggingWordAndItsDebugTexts) {
  // With several record flags the level follows the highest of 1, 2 and 4: 7 gives "4" and 3 gives
  // "2", while 8 alone gives "1". LogAppend turns the mode to "1" and stays out of the level if a
  // record flag is set; alone it gives 2147483648.
  const SaveCase cases[] = {
      {7, 7, "4", "0"},
      {0, 0, "0", "0"},
      {1, 1, "1", "0"},
      {3, 3, "2", "0"},
      {8, 8, "1", "0"},
      {LogAppend, LogAppend, "2147483648", "1"},
      {LogError | LogAppend, 2147483649u, "1", "1"},
      {LogData | LogAppend, LogData | LogAppend, "4", "1"},
  };
  system_.wow64 = true;
  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  // One session serves all rows, so each save replaces the word of the row before. The 0 after the
  // 7 shows that switching logging off is written too, and not skipped as an empty choice.
  for (const SaveCase& c : cases) {
    DeviceSettings settings;
    session.LoadRegistration(settings);
    settings.Logging = c.flags;
    settings.IPAddress = "10.0.0.7";
    EXPECT_TRUE(session.SaveSettings(settings).empty());
    const std::string label = std::to_string(c.flags);
    for (const auto& [view, path] : {std::pair{RegView::Own32, kDevice0404},
                                     {RegView::Own32, kDevice0500},
                                     {RegView::Native64, kDevice0404},
                                     {RegView::Native64, kDevice0500}}) {
      EXPECT_EQ(Value(view, path, "Logging")->data, NumberBytes(c.stored)) << label;
    }
    EXPECT_EQ(profiles_.Get("ZIVORN.ini", "VendorInformation", "DebugLevel"), c.debugLevel) << label;
    EXPECT_EQ(profiles_.Get("ZIVORN.ini", "VendorInformation", "DebugMode"), c.debugMode) << label;
  }
}

// Where the settings-file writes fall among the registry writes.
class InterleavingProfiles final : public ForwardingProfileFiles {
 public:
  // Both arguments are kept by reference or passed on to the base, so they must outlive this
  // object.
  InterleavingProfiles(ProfileFiles& inner, MemoryRegistry& registry)
      : ForwardingProfileFiles(inner), registry_(registry) {}
  WindowsStatus WriteString(std::string_view section, std::string_view key, std::string_view text,
                            std::string_view file) override {
    // The count is taken before the write is passed on: a position of 2 means that two registry
    // values had been written when the file's turn came.
    positions.emplace_back(std::string(key), registry_.ValueWrites().size());
    return inner().WriteString(section, key, text, file);
  }
  std::vector<std::pair<std::string, std::size_t>> positions;

 private:
  MemoryRegistry& registry_;
};

TEST_F(SessionTest, SaveWritesTheSettingsFileBetweenItsRowsAndAsksTheProbeBeforeEachGroup) {
  system_.wow64 = true;
  RegistrationSession obtain(env_);
  // The registrations are created through the plain settings files first. The recording session
  // then finds them complete and writes nothing while obtaining, so the positions hold the save's
  // writes alone.
  EXPECT_TRUE(obtain.ObtainRegistrations().empty());
  InterleavingProfiles profiles(profiles_, registry_);
  RegistrationEnvironment env{registry_, profiles, system_, versions_};
  RegistrationSession session(env);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  DeviceSettings settings;
  session.LoadRegistration(settings);
  // Positions count the logged registry writes, so the log has to start empty right before the
  // save.
  registry_.ClearAccesses();
  const int probesBefore = system_.Wow64Probes();
  settings.IPAddress = "10.0.0.1";
  EXPECT_TRUE(session.SaveSettings(settings).empty());
  // Address into both 04.04 keys, then the file; port and the four logging
  // writes, then level and mode; then the pins.
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"IPAddress", 2}, {"DebugLevel", 8}, {"DebugMode", 8}};
  EXPECT_EQ(profiles.positions, expected);
  EXPECT_EQ(system_.Wow64Probes() - probesBefore, 7) << "address, port, logging and four pin groups";
}

TEST_F(SessionTest, SaveWritesInItsFixedOrderAndTheSixtyFourBitRowsOnlyUnderWow64) {
  // An entry that is not ours, to show that saving changes single entries and does not rewrite the
  // file.
  profiles_.Seed("ZIVORN.ini", "Other", "Keep", "me");
  // The second pass runs on the registry the first one filled. The 64-bit keys exist then, too, so
  // their absence from the writes comes from the WOW64 answer and not from missing keys.
  for (const bool wow64 : {true, false}) {
    system_.wow64 = wow64;
    RegistrationSession session(env_);
    EXPECT_TRUE(session.ObtainRegistrations().empty());
    DeviceSettings settings;
    session.LoadRegistration(settings);
    settings.Logging = LogTrace;
    // The list fills the members in their declared order, where Pins6And14 is third and gets the 1
    // checked below. SwcanPin1 has no registry value, so no write is expected for it.
    settings.PinSwitch = {3, 2, 1, 4, 12};
    settings.PinSwitch.Pins12And13 = 0;  // a pin pair with no choice is stored as 0
    registry_.ClearAccesses();
    // The session stores the address as given. It does not check its form, so a text that is no
    // address goes through to the registry and the file.
    settings.IPAddress = "typed by hand";
    EXPECT_TRUE(session.SaveSettings(settings).empty());

    std::vector<std::string> writes;
    for (const auto& write : registry_.ValueWrites()) {
      writes.push_back((write.view == RegView::Own32 ? "32 " : "64 ") +
                       std::string(write.keyPath == kDevice0404 ? "0404 " : "0500 ") + write.valueName);
    }
    // Address and port exist only in the API 04.04 keys, one write per view. The word and each pin
    // pair go to all four keys before the next value begins: 4 + 5 * 4 = 24 writes, or 12 without
    // the 64-bit view. Unchanged values are written as well.
    std::vector<std::string> expected = {"32 0404 IPAddress", "64 0404 IPAddress", "32 0404 PortNum",
                                         "64 0404 PortNum"};
    for (const char* name : {"Logging", "DWCAN J1962 Pins 6, 14", "DWCAN J1962 Pins 3, 11", "DWCAN J1962 Pins 12, 13",
                             "DWCAN J1962 Pins 1, 9"}) {
      for (const char* key : {"32 0404 ", "32 0500 ", "64 0404 ", "64 0500 "}) {
        expected.push_back(key + std::string(name));
      }
    }
    if (!wow64) {
      std::vector<std::string> own;
      for (const auto& write : expected) {
        // True only where the row starts with "32 "; the order of the remaining rows stays as it
        // was.
        if (write.rfind("32 ", 0) == 0) own.push_back(write);
      }
      expected = own;
    }
    EXPECT_EQ(writes, expected) << "wow64 " << wow64;
    EXPECT_EQ(Value(RegView::Own32, kDevice0404, "IPAddress")->data, TextBytes("typed by hand"));
    EXPECT_EQ(Value(RegView::Own32, kDevice0404, "DWCAN J1962 Pins 12, 13")->data, NumberBytes(0));
    EXPECT_EQ(Value(RegView::Own32, kDevice0500, "DWCAN J1962 Pins 6, 14")->data, NumberBytes(1));
    // Saving must not add an address to an API 05.00 key, which has none.
    EXPECT_FALSE(Value(RegView::Own32, kDevice0500, "IPAddress"));
    EXPECT_EQ(profiles_.Get("ZIVORN.ini", "DeviceInformation1", "IPAddress"), "typed by hand");
    EXPECT_EQ(profiles_.Get("ZIVORN.ini", "Other", "Keep"), "me");
  }
  // The settings file: address, then level, then mode, at each save.
  const auto& fileWrites = profiles_.Writes();
  // The fixture's log of file writes runs through both passes, so the last save is counted from
  // the end. The check of the size comes first because the subtractions would wrap below zero.
  ASSERT_GE(fileWrites.size(), 3u);
  EXPECT_EQ(fileWrites[fileWrites.size() - 3].key, "IPAddress");
  EXPECT_EQ(fileWrites[fileWrites.size() - 2].key, "DebugLevel");
  EXPECT_EQ(fileWrites[fileWrites.size() - 1].key, "DebugMode");
}

TEST_F(SessionTest, AnEmptyAddressIsStoredAsAnEmptyText) {
  RegistrationSession session(env_);
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  DeviceSettings settings;
  // Nothing was loaded, so the settings still have their empty address. With the key open it is
  // written as it is: one zero byte in the registry, and in the file an entry with no text, not a
  // missing entry.
  EXPECT_TRUE(session.SaveSettings(settings).empty());
  EXPECT_EQ(Value(RegView::Own32, kDevice0404, "IPAddress")->data, TextBytes(""));
  EXPECT_EQ(profiles_.Get("ZIVORN.ini", "DeviceInformation1", "IPAddress"), "");
}

TEST_F(SessionTest, CancelClosesTheKeysInReverseOrderAndLaterWritesFailQuietly) {
  for (const bool wow64 : {true, false}) {
    system_.wow64 = wow64;
    RegistrationSession session(env_);
    EXPECT_TRUE(session.ObtainRegistrations().empty());
    // Obtaining closes handles too, those used for recognising the keys; they must not count among
    // the closes checked here.
    registry_.ClearAccesses();
    session.CloseKeys();
    std::vector<std::string> closed;
    for (const auto& close : registry_.Closes()) {
      closed.push_back((close.view == RegView::Own32 ? "32 " : "64 ") + close.keyPath.substr(kApiOffset, 5));
    }
    std::vector<std::string> expected = {"64 05.00", "64 04.04", "32 05.00", "32 04.04"};
    // The two 64-bit keys lead the list, as they were opened last; on 32-bit Windows they were
    // never opened.
    if (!wow64) expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(closed, expected) << "wow64 " << wow64;
    EXPECT_EQ(registry_.OpenHandleCount(), 0u);
    EXPECT_EQ(session.LastRegistryStatus(), kRegSuccess);

    // A copy from after the close, to show that the save below changes nothing through the closed
    // handles.
    const auto before = registry_.Values(RegView::Own32, kDevice0404);
    DeviceSettings settings;
    settings.Logging = 7;
    // Each registration is listed once, as its key, and ZIVORN.ini is written.
    settings.IPAddress = "10.9.9.9";
    const WriteFailures failures = session.SaveSettings(settings);
    EXPECT_EQ(registry_.Values(RegView::Own32, kDevice0404), before);
    // Several values fail for each registration, but they are reported as one failure with an
    // empty value name. That gives four under WOW64 and two without it.
    ASSERT_EQ(failures.size(), wow64 ? 4u : 2u);
    for (const WriteFailure& failure : failures) {
      EXPECT_EQ(failure.value, "");
      EXPECT_EQ(failure.status, kRegInvalidHandle);
    }
    // The registry's failures do not hold back the file: the address still gets there.
    EXPECT_EQ(profiles_.Get("ZIVORN.ini", "DeviceInformation1", "IPAddress"), "10.9.9.9");
  }
}

TEST_F(SessionTest, SaveWritesNoFieldItCouldNotReadUnlessTheUserChangedIt) {
  // The 32-bit view's 04.04 key, the dialog's source, cannot be opened; the
  // other three registrations work and hold the user's earlier settings.
  system_.wow64 = true;
  // The user's values are in the 32-bit API 04.04 key, the very one made unopenable next. The
  // other three keep the port 7000 and pin value 4 they were created with, which the checks at the
  // end of each case look for.
  SeedExistingRegistration();
  profiles_.Seed("ZIVORN.ini", "DeviceInformation1", "IPAddress", "10.1.2.3");
  registry_.SetUnopenable(RegView::Own32, kDevice0404);
  struct Case {
    const char* title;
    std::string address;
    bool loggingOn;
    std::uint32_t pins6And14;
    std::vector<std::string> writes;  // view, key and value name of each registry write
  };
  // The expected rows leave out "32 0404", whose key is not open. An address has one other place
  // to go, the 64-bit API 04.04 key, while the word and a pin pair have three.
  const Case cases[] = {
      {"nothing changed", "", false, 0, {}},
      {"an address typed", "10.9.8.7", false, 0, {"64 0404 IPAddress"}},
      {"logging and one pin pair chosen",
       "",
       true,
       5,
       {"32 0500 Logging", "64 0404 Logging", "64 0500 Logging", "32 0500 DWCAN J1962 Pins 6, 14",
        "64 0404 DWCAN J1962 Pins 6, 14", "64 0500 DWCAN J1962 Pins 6, 14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    RegistrationSession session(env_);
    const WriteFailures obtained = session.ObtainRegistrations();
    ASSERT_EQ(obtained.size(), 1u) << "the unopenable key, and nothing else";
    // Failures point to the registration's constant, so the comparison is by address and names the
    // exact view and API.
    EXPECT_EQ(obtained[0].registration, &kRegistration0404View32);
    EXPECT_EQ(obtained[0].status, kRegAccessDenied);
    ASSERT_FALSE(session.Keys().Key0404.IsOpen());
    DeviceSettings settings;
    // With its key closed the load gives an empty address and zeros. These stand for "not read",
    // and the save must tell them from a choice of the user's.
    session.LoadRegistration(settings);
    EXPECT_EQ(settings.IPAddress, "");
    EXPECT_EQ(settings.PortNum, 0u);
    if (c.loggingOn) settings.Logging = LogAllRecords;
    if (c.pins6And14 != 0) settings.PinSwitch.Pins6And14 = c.pins6And14;
    registry_.ClearAccesses();
    // The file log cannot be cleared like the registry's, so its length is noted and only what
    // comes after it is compared.
    const std::size_t fileWritesBefore = profiles_.Writes().size();
    settings.IPAddress = c.address;
    // A field goes out only if it differs from what the load gave. In the first case nothing does,
    // so the zero port and pins never overwrite the good values in the other three registrations.
    const WriteFailures saved = session.SaveSettings(settings);
    // Only the key that is not open fails, and only when something was for it.
    EXPECT_EQ(saved.size(), c.writes.empty() ? 0u : 1u);
    for (const WriteFailure& failure : saved) {
      EXPECT_EQ(failure.registration, &kRegistration0404View32);
      EXPECT_EQ(failure.status, kRegAccessDenied) << "why the key could not be opened";
    }

    std::vector<std::string> writes;
    for (const auto& write : registry_.ValueWrites()) {
      // The attempts on the key that is not open may be logged with their failure; only writes
      // that took effect are compared.
      if (write.status != kRegSuccess) continue;
      writes.push_back((write.view == RegView::Own32 ? "32 " : "64 ") +
                       std::string(write.keyPath == kDevice0404 ? "0404 " : "0500 ") + write.valueName);
    }
    EXPECT_EQ(writes, c.writes);
    std::vector<std::string> fileWrites;
    for (std::size_t i = fileWritesBefore; i < profiles_.Writes().size(); ++i) {
      fileWrites.push_back(profiles_.Writes()[i].key);
    }
    std::vector<std::string> expectedFileWrites;
    // The file follows the same rule field by field: the address entry for a typed address, level
    // and mode together for a changed word, nothing for a pin pair.
    if (!c.address.empty()) expectedFileWrites.push_back("IPAddress");
    if (c.loggingOn) expectedFileWrites.insert(expectedFileWrites.end(), {"DebugLevel", "DebugMode"});
    EXPECT_EQ(fileWrites, expectedFileWrites);
    EXPECT_EQ(Value(RegView::Native64, kDevice0404, "PortNum")->data, NumberBytes(7000)) << "never shown, kept";
    EXPECT_EQ(Value(RegView::Own32, kDevice0500, "DWCAN J1962 Pins 1, 9")->data, NumberBytes(4));
  }
  // The cases share one file. The address typed in the second is still there after the third,
  // whose empty, unread address was not written over it.
  EXPECT_EQ(profiles_.Get("ZIVORN.ini", "DeviceInformation1", "IPAddress"), "10.9.8.7");
}

}  // namespace
}  // namespace vorn::testing
