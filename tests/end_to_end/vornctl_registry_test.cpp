// vornctl.exe against Wine's real registry, files and settings files: status
// on a healthy installation and on broken ones, and set compared with what
// VORNConfig.exe's own OK writes for the same choices.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "tests/end_to_end/ctl_driver.h"
#include "tests/end_to_end/program_fixture.h"

namespace vorn::testing {
namespace {

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Everything the registrations and ZIVORN.ini hold, for byte-for-byte comparison.
struct Snapshot {
  std::vector<std::optional<KeyValues>> keys;
  std::vector<std::optional<std::string>> ini;
  bool operator==(const Snapshot& o) const { return keys == o.keys && ini == o.ini; }
};

Snapshot Take() {
  Snapshot snapshot;
  for (REGSAM view : {kView32, kView64}) {
    for (const char* key : {kDevice0404, kDevice0500}) snapshot.keys.push_back(ReadKey(view, key));
  }
  const std::string ini = WindowsFile("ZIVORN.ini");
  for (const auto& [section, key] : {std::pair{"DeviceInformation1", "IPAddress"},
                                     {"VendorInformation", "DebugLevel"},
                                     {"VendorInformation", "DebugMode"}}) {
    snapshot.ini.push_back(IniValue(ini, section, key));
  }
  return snapshot;
}

class VornCtlRegistry : public ProgramTest {
 protected:
  // A working installation: the programs' folder as the installation
  // directory (ConfigApplication names a real VORNConfig.exe), stand-in driver
  // libraries of both bitnesses, and `create /m`.
  void Install() {
    const std::string folder = FolderOf(ConfigProgramBesideCtl());
    WriteInstallationDirectory("j2534VORN32.INI", folder.c_str());
    WriteInstallationDirectory("j2534VORN64.INI", folder.c_str());
    ASSERT_TRUE(InstallDriverLibraries());
    ASSERT_EQ(RunToEnd("create /m"), 0u);
  }

  static std::set<std::string> FindingIds(const nlohmann::json& report) {
    std::set<std::string> ids;
    for (const auto& finding : report.at("findings")) ids.insert(finding.at("code").get<std::string>());
    return ids;
  }
};

TEST_F(VornCtlRegistry, StatusOfAWorkingInstallationFindsNothingWrong) {
  Install();
  const CtlRun run = RunCtl("status --json");
  ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_TRUE(report.at("findings").empty()) << report.at("findings").dump();
  ASSERT_EQ(report.at("registrations").size(), 4u);
  for (const auto& registration : report.at("registrations")) {
    EXPECT_TRUE(registration.at("found").get<bool>()) << registration.dump();
  }
  // The plain report says the same to a person.
  const CtlRun text = RunCtl("status");
  EXPECT_EQ(text.exitCode, 0u);
  EXPECT_NE(text.out.find("192.168.1.1"), std::string::npos) << text.out;
}

TEST_F(VornCtlRegistry, StatusNamesEachFaultOfABrokenInstallation) {
  const std::string system32 = WindowsFile("system32");
  struct Case {
    const char* title;
    void (*damage)(const std::string& system32);
    std::set<std::string> findings;
  };
  const Case cases[] = {
      {"a library missing",
       [](const std::string& s) { ::DeleteFileA((s + "\\j2534VORN64.dll").c_str()); },
       {"library-missing"}},
      {"a 32-bit library where 64-bit clients load it",
       [](const std::string& s) {
         ::CopyFileA(WindowsFile("syswow64\\j2534VORN64.dll").c_str(), (s + "\\j2534VORN64.dll").c_str(), FALSE);
       },
       {"library-machine", "product-version"}},
      {"a number stored as text",
       [](const std::string&) {
         WriteKey(kView32, kDevice0404, {{"PortNum", Text("7000")}});
       },
       {"value-wrong-kind"}},
      {"two keys with the device's identity",
       [](const std::string&) {
         WriteKey(kView64, std::string(kParent0500) + "\\Zz copy",
                  {{"Vendor", Text("Zandor Instruments")}, {"Name", Text("VORN")}});
       },
       {"duplicate-identity"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Clean();
    Install();
    c.damage(system32);
    const CtlRun run = RunCtl("status --json");
    EXPECT_EQ(run.exitCode, 1u) << run.err;
    EXPECT_EQ(FindingIds(nlohmann::json::parse(run.out)), c.findings) << run.out;
  }
}

TEST_F(VornCtlRegistry, SetWritesByteForByteWhatTheDialogsOkWrites) {
  ASSERT_EQ(RunToEnd("create /m"), 0u);
  const CtlRun set = RunCtl("set --address 10.20.30.40 --logging on:error,append --pins 12-13=9");
  ASSERT_EQ(set.exitCode, 0u) << set.err;
  const Snapshot bySet = Take();

  Clean();
  ASSERT_EQ(RunToEnd("create /m"), 0u);
  {
    Program program("");
    HWND dialog = program.WaitForWindow("VORN Config Utility");
    ASSERT_NE(dialog, nullptr);
    Click(dialog, 1012);  // Turn Logging ON
    ChooseErrorOnlyAppended(program, dialog);
    PostClick(dialog, 1014);  // Pin Switching
    HWND pins = program.WaitForWindow("Pin Switching Configuration");
    ASSERT_NE(pins, nullptr);
    ::SendMessageA(::GetDlgItem(pins, 1019), CB_SETCURSEL, 8, 0);  // pins 12, 13: channel 9
    Click(pins, IDOK);
    ::SendMessageA(::GetDlgItem(dialog, 1024), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10.20.30.40"));
    Click(dialog, 1000);  // OK
    ASSERT_TRUE(program.Wait(kProgramEndWait));
  }
  const Snapshot byDialog = Take();
  EXPECT_TRUE(bySet == byDialog);
  ASSERT_TRUE(bySet.keys[0]);
  EXPECT_EQ(bySet.keys[0]->at("IPAddress"), Text("10.20.30.40"));
  EXPECT_EQ(bySet.keys[3]->at("Logging"), Number(0x80000001u));
  EXPECT_EQ(bySet.ini[1], "1");
}

// Two deployment scripts, or a package repair and a technician, writing at
// the same moment: each set waits for the other, so every round ends with the
// three places holding one of the two addresses, and both succeed.
TEST_F(VornCtlRegistry, TwoSetsStartedTogetherLeaveOneTruthAndBothSucceed) {
  ASSERT_EQ(RunToEnd("create /m"), 0u);
  const std::string ini = WindowsFile("ZIVORN.ini");
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string first = "10.9." + std::to_string(round) + ".1";
    const std::string second = "10.9." + std::to_string(round) + ".2";
    CtlRun other;
    std::thread together([&] { other = RunCtl("set --address " + second + " --logging on"); });
    const CtlRun run = RunCtl("set --address " + first + " --logging off");
    together.join();
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(other.exitCode, 0u) << other.err;

    const std::optional<KeyValues> own = ReadKey(kView32, kDevice0404);
    const std::optional<KeyValues> native = ReadKey(kView64, kDevice0404);
    ASSERT_TRUE(own && native);
    const std::optional<std::string> inFile = IniValue(ini, "DeviceInformation1", "IPAddress");
    ASSERT_TRUE(inFile == first || inFile == second) << inFile.value_or("(none)");
    EXPECT_EQ(own->at("IPAddress"), Text(*inFile));
    EXPECT_EQ(native->at("IPAddress"), Text(*inFile));
    // The logging word came from the same writer as the address.
    const Stored logging = Number(*inFile == first ? 0u : 7u);
    for (REGSAM view : {kView32, kView64}) {
      for (const char* key : {kDevice0404, kDevice0500}) EXPECT_EQ(ReadKey(view, key)->at("Logging"), logging) << key;
    }
  }
}

// The user's settings on every registration: after the quiet start on a
// machine that lost the 32-bit view's API 04.04 key, the 64-bit view's, or
// all but one registration, every place agrees again, and a registration
// without "Logging" has the user's word back.
TEST_F(VornCtlRegistry, TheQuietStartRecreatesLostRegistrationsWithTheUsersSettings) {
  Install();
  const CtlRun set = RunCtl("set --address 10.20.30.40 --logging on:error,append --pins 1-9=12");
  ASSERT_EQ(set.exitCode, 0u) << set.err;
  const Snapshot configured = Take();
  struct Case {
    const char* title;
    std::vector<std::pair<REGSAM, const char*>> lost;
  };
  const Case cases[] = {
      {"the 32-bit view's API 04.04 key", {{kView32, kDevice0404}}},
      {"the 64-bit view's API 04.04 key", {{kView64, kDevice0404}}},
      {"all but the 64-bit view's API 05.00 key",
       {{kView32, kDevice0404}, {kView32, kDevice0500}, {kView64, kDevice0404}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    for (const auto& [view, key] : c.lost) DeleteTree(view, key);
    ASSERT_EQ(RunToEnd("/m"), 0u);
    const Snapshot after = Take();
    for (std::size_t i = 0; i < after.keys.size(); ++i) {
      ASSERT_TRUE(after.keys[i]);
      for (const char* value : {"IPAddress", "PortNum", "Logging", "DWCAN J1962 Pins 1, 9", "DWCAN J1962 Pins 6, 14"}) {
        EXPECT_EQ(
            after.keys[i]->count(value) ? std::optional<Stored>(after.keys[i]->at(value)) : std::nullopt,
            configured.keys[i]->count(value) ? std::optional<Stored>(configured.keys[i]->at(value)) : std::nullopt)
            << i << " " << value;
      }
    }
    EXPECT_EQ(after.ini, configured.ini);
    const CtlRun status = RunCtl("status --json");
    EXPECT_EQ(FindingIds(nlohmann::json::parse(status.out)).count("addresses-disagree"), 0u) << status.out;
  }

  // A registration without "Logging": the quiet start gives it back the user's word.
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDevice0404, 0, KEY_SET_VALUE | kView32, &key), ERROR_SUCCESS);
  ::RegDeleteValueA(key, "Logging");
  ::RegCloseKey(key);
  ASSERT_EQ(RunToEnd("/m"), 0u);
  EXPECT_EQ(ReadKey(kView32, kDevice0404)->at("Logging"), Number(0x80000001u));
}

// repair on a damaged machine: a registration missing, a fixed value changed,
// the addresses disagreeing. The dry run lists the changes and writes
// nothing; the repair makes them, and status then finds no error.
TEST_F(VornCtlRegistry, RepairBringsADamagedMachineBackToNoErrorFinding) {
  Install();
  DeleteTree(kView64, kDevice0500);
  WriteKey(kView32, kDevice0404, {{"TimeStampResolution (microseconds)", Number(99)}});
  WriteKey(kView64, kDevice0404, {{"IPAddress", Text("10.9.9.9")}});
  const Snapshot damaged = Take();
  const CtlRun status = RunCtl("status --json");
  EXPECT_EQ(status.exitCode, 1u);

  const CtlRun dry = RunCtl("repair --dry-run");
  EXPECT_EQ(dry.exitCode, 1u) << dry.out << dry.err;
  for (const char* line : {"the API 05.00 registration (64-bit view): (missing) -> created\n",
                           "the API 04.04 registration (32-bit view) TimeStampResolution (microseconds): 99 -> 10\n",
                           "the API 04.04 registration (64-bit view) IPAddress: \"10.9.9.9\" -> \"192.168.1.1\"\n"}) {
    EXPECT_NE(dry.out.find(line), std::string::npos) << line << dry.out;
  }
  EXPECT_TRUE(Take() == damaged) << "a dry run writes nothing";

  const CtlRun repair = RunCtl("repair");
  EXPECT_EQ(repair.exitCode, 0u) << repair.out << repair.err;
  const CtlRun after = RunCtl("status --json");
  EXPECT_EQ(after.exitCode, 0u) << after.out;
  EXPECT_TRUE(nlohmann::json::parse(after.out).at("findings").empty()) << after.out;
  const CtlRun again = RunCtl("repair");
  EXPECT_EQ(again.exitCode, 0u);
  EXPECT_EQ(again.out, "repair: nothing to change\n");
}

// A standard user (Wine's processes are administrators: an ACL denies the
// write rights on our four keys): status finds every registration, notes
// that set needs elevation, and exits 0; probe reads the registered address.
TEST_F(VornCtlRegistry, StatusWithReadRightsOnlyFindsEveryRegistrationAndNotesElevation) {
  Install();
  for (REGSAM view : {kView32, kView64}) {
    for (const char* key : {kDevice0404, kDevice0500}) ASSERT_TRUE(MakeReadOnly(view, key)) << key;
  }
  const CtlRun run = RunCtl("status --json");
  ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  for (const auto& registration : report.at("registrations")) {
    EXPECT_TRUE(registration.at("found").get<bool>()) << registration.dump();
    if (registration.at("api") == "04.04") {
      EXPECT_EQ(registration.at("ip_address"), "192.168.1.1");
    }
  }
  EXPECT_EQ(FindingIds(report), std::set<std::string>{"registration-read-only"}) << report.at("findings").dump();
  EXPECT_EQ(report.at("findings").size(), 4u);
  for (const auto& finding : report.at("findings")) EXPECT_EQ(finding.at("severity"), "note");

  const CtlRun probe = RunCtl("probe --timeout-ms 200 --port 9");
  EXPECT_NE(probe.err.find("probing 192.168.1.1:9"), std::string::npos) << probe.err;
  EXPECT_EQ(RunCtl("set --dry-run --address 10.20.30.40").exitCode, 0u);
}

// Another vendor's key that cannot be opened, ahead of ours: status names
// it; set names it as what stands in the way and writes nothing anywhere.
TEST_F(VornCtlRegistry, ALockedKeyAheadOfOursIsNamedAndSetWritesNothing) {
  Install();
  const std::string locked = std::string(kParent0404) + "\\Acme - Box";
  WriteKey(kView32, locked, {{"Vendor", Text("Acme")}, {"Name", Text("Box")}});
  ASSERT_TRUE(MakeUnopenable(kView32, locked));

  const CtlRun status = RunCtl("status --json");
  EXPECT_EQ(status.exitCode, 1u) << status.err;
  const nlohmann::json report = nlohmann::json::parse(status.out);
  EXPECT_EQ(FindingIds(report), std::set<std::string>{"key-unreadable"}) << report.at("findings").dump();
  ASSERT_FALSE(report.at("findings").empty());
  EXPECT_NE(report.at("findings")[0].at("text").get<std::string>().find(locked + " (32-bit view)"), std::string::npos)
      << report.at("findings").dump();

  const Snapshot before = Take();
  const std::string iniBefore = FileBytes(WindowsFile("ZIVORN.ini"));
  const CtlRun set = RunCtl("set --address 10.20.30.40 --logging off");
  EXPECT_EQ(set.exitCode, 1u) << set.err;
  EXPECT_NE(set.err.find(locked + " (32-bit view) cannot be opened for reading (Windows error 5)"), std::string::npos)
      << set.err;
  EXPECT_NE(set.err.find("vornctl set: nothing was written\n"), std::string::npos) << set.err;
  EXPECT_TRUE(Take() == before) << "both views as they were";
  EXPECT_EQ(FileBytes(WindowsFile("ZIVORN.ini")), iniBefore);
}

// Terminal control sequences in registry text (a title change, a screen
// clear, a colour, and 0x9D, which Windows-1252 leaves undefined and Windows
// reads as the C1 control U+009D): what probe, set and status print holds
// none of them raw, on either stream. (0x9B, by contrast, is Windows-1252's
// single right-pointing angle quotation mark, and passes as text.)
TEST_F(VornCtlRegistry, TerminalControlInRegistryTextReachesNeitherStreamRaw) {
  Install();
  WriteKey(kView32, kDevice0404, {{"IPAddress", Text("1.2.3.4\x1b]0;owned\x07\x1b[2J\x9d")}});
  const std::string foreign = std::string(kParent0404) + "\\Acme \x1b[31mred\x1b[0m";
  WriteKey(kView32, foreign, {{"Vendor", Text("Acme\x1b[2J")}, {"Name", Text("Box\x9d")}});
  ASSERT_TRUE(MakeReadOnly(kView32, foreign));

  const auto raw = [](const std::string& text) -> std::string {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\n') || byte == 0x7F || byte == 0x9D) {
        return "raw byte " + std::to_string(byte);
      }
    }
    return "";
  };
  const struct {
    const char* arguments;
    bool onOutput;  // where the escaped text shows: standard output, or error
    const char* escaped;
  } runs[] = {
      {"probe --timeout-ms 200", false, "IPAddress \"1.2.3.4<U+001B>]0;owned<U+0007><U+001B>[2J"},
      {"status", true, "\"1.2.3.4<U+001B>]0;owned<U+0007><U+001B>[2J"},
      {"status", true, "\"Acme<U+001B>[2J\""},
      {"set --logging off", false, "Acme2 <U+001B>[31mred<U+001B>[0m (32-bit view) cannot be opened for reading"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.arguments);
    if (std::string(r.arguments).rfind("set", 0) == 0) {
      // A key ahead of ours that cannot be opened at all, so that set names
      // it (one it can read it passes); only now, as the others would not
      // reach our key past it.
      const std::string blocking = std::string(kParent0404) + "\\Acme2 \x1b[31mred\x1b[0m";
      WriteKey(kView32, blocking, {{"Vendor", Text("Acme")}});
      ASSERT_TRUE(MakeUnopenable(kView32, blocking));
    }
    const CtlRun run = RunCtl(r.arguments);
    ASSERT_TRUE(run.exitCode.has_value());
    EXPECT_EQ(raw(run.out), "") << run.out;
    EXPECT_EQ(raw(run.err), "") << run.err;
    const std::string& shown = r.onOutput ? run.out : run.err;
    EXPECT_NE(shown.find(r.escaped), std::string::npos) << shown;
  }
}

// Another vendor's key ahead of ours that an ACL keeps from writing, as an
// administrator may find it: the programs only read it, so the quiet start
// and set both reach our keys.
TEST_F(VornCtlRegistry, AKeyAheadOfOursThatRefusesWritingStopsNeitherTheProgramNorSet) {
  Install();
  const std::string foreign = std::string(kParent0404) + "\\Acme - Box";
  WriteKey(kView32, foreign, {{"Vendor", Text("Acme")}, {"Name", Text("Box")}});
  ASSERT_TRUE(MakeReadOnly(kView32, foreign));

  EXPECT_EQ(RunToEnd("/m"), 0u);
  const CtlRun set = RunCtl("set --address 10.20.30.40");
  EXPECT_EQ(set.exitCode, 0u) << set.err;
  const Snapshot after = Take();
  ASSERT_TRUE(after.keys[0]);
  EXPECT_EQ(after.keys[0]->at("IPAddress"), Text("10.20.30.40"));
  EXPECT_EQ(ReadKey(kView32, foreign)->size(), 2u) << "Vendor and Name only";
}

TEST_F(VornCtlRegistry, SetWithBadInputLeavesEveryKeyAndTheSettingsFileAsTheyWere) {
  ASSERT_EQ(RunToEnd("create /m"), 0u);
  const Snapshot before = Take();
  const std::string iniBefore = FileBytes(WindowsFile("ZIVORN.ini"));
  for (const char* arguments : {"set --address 10.0.0.256", "set --address 10.0.0.1 --pins 6-14=0",
                                "set --logging on:data,loud", "set --pins 6-14"}) {
    const CtlRun run = RunCtl(arguments);
    EXPECT_EQ(run.exitCode, 2u) << arguments;
  }
  EXPECT_TRUE(Take() == before);
  EXPECT_EQ(FileBytes(WindowsFile("ZIVORN.ini")), iniBefore);
}

}  // namespace
}  // namespace vorn::testing
