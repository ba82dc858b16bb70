// vornctl's registry services over the in-memory store: each finding from a
// small change to a healthy installation, the registered target, and `set`
// writing what the dialog's OK writes, or nothing at all on bad input.

#include "ctl/registry_services.h"

#include "ctl/registry_repair.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "ctl/exit_status.h"
#include "ctl/run.h"
#include "settings/registration_session.h"
#include "store/registration_maintenance.h"
#include "tests/store/registration_fixture.h"
#include "tests/support/device_constants.h"
#include "tests/support/fake_settings_lock.h"
#include "tests/support/fault_injection.h"

namespace vorn::testing {
using namespace vorn::ctl;
namespace {

// These spellings have to match the paths the code under test builds: the fakes compare whole
// strings, so a path that differs in one letter counts as a file that is not there.
constexpr char kIni[] = "C:\\windows\\ZIVORN.ini";
constexpr char kProgram32[] = "C:\\VORN32\\VORNConfig.exe";
constexpr char kProgram64[] = "C:\\VORN64\\VORNConfig.exe";

// The start of a PE image built for `machine`.
std::vector<std::uint8_t> PeImage(std::uint16_t machine) {
  // Filled with zeros first, so only the bytes that are not zero need setting below. 0x80 bytes
  // leave room for the PE header, which starts at 0x40.
  std::vector<std::uint8_t> bytes(0x80, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // The low byte of the 32-bit little-endian offset of the PE header. The three bytes after it
  // stay 0, so a reader gets 0x40 and finds the signature there.
  bytes[0x3C] = 0x40;
  bytes[0x40] = 'P';
  bytes[0x41] = 'E';
  // The machine follows the four signature bytes, low byte first: 0x8664 is stored as 0x64 at 0x44
  // and 0x86 at 0x45.
  bytes[0x44] = static_cast<std::uint8_t>(machine);
  bytes[0x45] = static_cast<std::uint8_t>(machine >> 8);
  return bytes;
}

// Files by path and the view they are seen from.
class FakeFiles final : public RegisteredFiles {
 public:
  // The view is part of the key, so a file placed for one view is not there for the other, even
  // under the same path.
  std::map<std::pair<std::string, RegView>, std::vector<std::uint8_t>> files;
  bool Exists(const std::string& path, RegView view) override { return files.count({path, view}) != 0; }
  std::vector<std::uint8_t> ReadStart(const std::string& path, RegView view, std::size_t size) override {
    const auto found = files.find({path, view});
    if (found == files.end()) return {};
    // The smaller of the two sizes keeps the end iterator inside the file: asking for 4096 bytes
    // of a two-byte file gives those two. A missing file and an empty one both give an empty
    // result, so only Exists tells them apart.
    return {found->second.begin(), found->second.begin() + std::min(size, found->second.size())};
  }
};

// A healthy installation on 64-bit Windows: every registration fresh, the
// libraries of the right machines and versions, the configuration programs.
struct Installation {
  // `env` refers to the other members, so changes a test makes to `registry`, `profiles` or
  // `versions` later are seen through it. For the same reason an Installation is not to be copied:
  // the copy's `env` would still point at the first one's members.
  explicit Installation(MemorySystemInfo& system)
      : profiles(system), versions(system), env{registry, profiles, system, versions} {
    // The folders are those of kProgram32 and kProgram64, and have to change together with them.
    // They are seeded before the session below runs, so that it finds them when it fills in the
    // registrations.
    profiles.Seed("C:\\windows\\j2534VORN32.INI", "DefaultDirectory", "PresentPath", "C:\\VORN32");
    profiles.Seed("C:\\windows\\j2534VORN64.INI", "DefaultDirectory", "PresentPath", "C:\\VORN64");
    for (const RegistrationVariant* variant :
         {&kRegistration0404View32, &kRegistration0500View32, &kRegistration0404View64, &kRegistration0500View64}) {
      // The path comes from the function the program itself uses, so the file is put where the
      // registration of that variant points.
      const std::string library = DriverLibraryPath(system, *variant);
      const bool own = variant->view == RegView::Own32;
      files.files[{library, variant->view}] = PeImage(own ? 0x014C : 0x8664);
      // Versions are stored by path alone, while the files above are stored by path and view. The
      // results are "3.04.32" and "3.04.64", both accepted as healthy next to each other.
      versions.files[library] = {std::string("3.04.") + (own ? "32" : "64"), std::nullopt};
    }
    // Two bytes are enough for the configuration programs: a healthy installation gives no finding
    // with them, although they hold no machine.
    files.files[{kProgram32, RegView::Own32}] = {'M', 'Z'};
    files.files[{kProgram64, RegView::Native64}] = {'M', 'Z'};
    // The registrations are made by the real session and not seeded by hand, so the healthy state
    // follows whatever the session writes.
    RegistrationSession session(env);
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor. A failure here is still charged to the test that is running.
    EXPECT_TRUE(session.ObtainRegistrations().empty());
    session.CloseKeys();
  }

  // Members are built in the order they are declared, so `env` stays last, after the objects it is
  // bound to.
  MemoryRegistry registry;
  MemoryProfileFiles profiles;
  FakeFileVersions versions;
  FakeFiles files;
  RegistrationEnvironment env;
};

// Files that refuse to be opened for writing, by path; every other one opens.
class FakeFileCheck final : public FileWriteCheck {
 public:
  // Empty to begin with, so each file opens unless a test names it here with the status to give
  // back.
  std::map<std::string, WindowsStatus> refusing;
  WindowsStatus OpenForWriting(const std::string& path) override {
    const auto found = refusing.find(path);
    return found == refusing.end() ? kWindowsSuccess : found->second;
  }
};

// Gives nothing both for a missing key and for a key without that value. Names are compared letter
// by letter, and the value's registry type is dropped, so a caller that cares about the type
// cannot learn it here.
std::optional<std::vector<std::uint8_t>> StoredData(const MemoryRegistry& registry, RegView view,
                                                    const std::string& path, const std::string& name) {
  const auto values = registry.Values(view, path);
  if (!values) return std::nullopt;
  for (const MemoryRegistry::StoredValue& value : *values) {
    if (value.name == name) return value.data;
  }
  return std::nullopt;
}

std::optional<std::string> StoredText(const MemoryRegistry& registry, RegView view, const std::string& path,
                                      const std::string& name) {
  // An empty optional never equals a text, so a test comparing the result fails plainly when the
  // key or value is gone.
  const auto data = StoredData(registry, view, path, name);
  if (!data) return std::nullopt;
  return TextOf(*data);
}

std::optional<std::uint32_t> StoredNumber(const MemoryRegistry& registry, RegView view, const std::string& path,
                                          const std::string& name) {
  const auto data = StoredData(registry, view, path, name);
  if (!data) return std::nullopt;
  return NumberOf(*data);
}

class CtlRegistryTest : public ::testing::Test {
 protected:
  // Has to be set before a test makes its first Installation, since that works out library paths
  // and registrations from system_. The expected paths in the tests, such as the one in syswow64,
  // rest on it.
  CtlRegistryTest() { system_.wow64 = true; }

  // The report of a healthy installation after `damage`.
  StatusReport GatherAfter(const std::function<void(Installation&)>& damage) {
    // A new installation for each call, so the damage of one case does not carry over into the
    // next.
    Installation install(system_);
    // The damage comes after the session has written everything and closed its keys, and before
    // anything is gathered.
    damage(install);
    RegistryStatusGatherer gatherer(install.env, install.files);
    return gatherer.Gather();
  }

  static std::set<std::string> FindingIds(const StatusReport& report) {
    // A set folds repeated findings into one: four read-only registrations give a single id here.
    // A test that cares how many there were has to look at the findings themselves.
    std::set<std::string> ids;
    for (const Finding& finding : report.findings) ids.insert(KindOf(finding.code).id);
    return ids;
  }

  MemorySystemInfo system_;
  FakeFileCheck fileCheck_;
  FakeSettingsLock lock_;
};

TEST_F(CtlRegistryTest, AHealthyInstallationHasNoFindingsAndListsWhatIsRegistered) {
  Installation install(system_);
  // Seeded in the 64-bit view only, so the view reported for it further down shows where it was
  // found.
  SeedDeviceKey(install.registry, RegView::Native64, std::string(kParent0404) + "\\Acme - Box", "Acme", "Box");
  install.registry.SeedText(RegView::Native64, std::string(kParent0404) + "\\Acme - Box", "FunctionLibrary",
                            "C:\\a.dll");
  RegistryStatusGatherer gatherer(install.env, install.files);
  const StatusReport report = gatherer.Gather();
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(report.findings.empty()) << report.findings.front().text;
  EXPECT_EQ(StatusExitStatus(report.findings), kExitOk);
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(report.registrations.size(), 4u);
  // The position tells the registration: 0 is API 04.04 in the 32-bit view, 1 is an API 05.00 one,
  // and 3 is in the 64-bit view.
  const RegistrationReport& own0404 = report.registrations[0];
  EXPECT_TRUE(own0404.found);
  EXPECT_EQ(own0404.keyName, "Zandor Instruments - VORN");
  EXPECT_EQ(own0404.address, "192.168.1.1");
  EXPECT_EQ(own0404.port, 7000u);
  EXPECT_EQ(own0404.pins[0], 1u);
  EXPECT_EQ(own0404.productVersion, "3.04.32");
  EXPECT_EQ(own0404.configApplication, kProgram32);
  EXPECT_FALSE(report.registrations[1].address) << "API 05.00 keeps no address";
  EXPECT_EQ(report.registrations[3].view, RegView::Native64);
  EXPECT_EQ(report.iniAddress, "192.168.1.1");
  // Our own four registrations do not count among the others, so the seeded key is the only one
  // left.
  ASSERT_EQ(report.others.size(), 1u);
  EXPECT_EQ(report.others[0].vendor, "Acme");
  EXPECT_EQ(report.others[0].library, "C:\\a.dll");
  EXPECT_EQ(report.others[0].view, RegView::Native64);
}

TEST_F(CtlRegistryTest, EachFaultGivesItsFinding) {
  // Written out and not asked of DriverLibraryPath. If the two differed, the cases below would
  // damage a file nobody looks at and no finding would come.
  const std::string library64 = "C:\\windows\\system32\\j2534VORN64.dll";
  struct Case {
    const char* title;
    std::function<void(Installation&)> damage;
    // Compared as a whole set, so each damage has to give its own finding and no second one.
    std::set<std::string> findings;
    int exitStatus;
  };
  const Case cases[] = {
      {"a registration missing",
       [](Installation& i) { IgnoreResult(i.registry.DeleteKeyByPath(kDevice0500, RegView::Native64), "seeding"); },
       {"registration-missing"},
       kExitProblem},
      {"two keys with the identity",
       [](Installation& i) {
         // The copy holds the identity and none of the other values. Only the duplicate is
         // expected, so the copy's missing values are not reported on top of it.
         SeedDeviceKey(i.registry, RegView::Own32, std::string(kParent0404) + "\\Zz copy", kOwnVendor, kOwnName);
       },
       {"duplicate-identity"},
       kExitProblem},
      {"a number stored as text",
       [](Installation& i) { i.registry.SeedText(RegView::Own32, kDevice0404, "PortNum", "7000"); },
       {"value-wrong-kind"},
       kExitProblem},
      {"a key with the identity only",
       [](Installation& i) {
         // Deleted and seeded again with vendor and name alone, so the registration is still found
         // by its identity. That makes it a matter of missing values, not of a missing
         // registration.
         IgnoreResult(i.registry.DeleteKeyByPath(kDevice0500, RegView::Own32), "seeding");
         SeedDeviceKey(i.registry, RegView::Own32, kDevice0500, kOwnVendor, kOwnName);
       },
       {"value-missing"},
       kExitProblem},
      {"a library missing",
       [&](Installation& i) {
         // The version stays in `versions`, which is kept apart from the files. Only the absent
         // file is to be reported.
         i.files.files.erase({library64, RegView::Native64});
       },
       {"library-missing"},
       kExitProblem},
      {"a 32-bit library in the 64-bit view",
       [&](Installation& i) {
         // Path and version stay as they were. Only the machine changes, from 0x8664 to 0x014C, so
         // no other finding can mix in.
         i.files.files[{library64, RegView::Native64}] = PeImage(0x014C);
       },
       {"library-machine"},
       kExitProblem},
      {"a library of another version",
       [&](Installation& i) { i.versions.files[library64].productVersion = "3.05"; },
       {"product-version"},
       kExitProblem},
      {"a configuration program missing",
       [](Installation& i) {
         i.files.files.erase({kProgram64, RegView::Native64});
       },
       {"config-application-missing"},
       kExitProblem},
      {"the settings file names another address",
       [](Installation& i) { i.profiles.Seed(kIni, "DeviceInformation1", "IPAddress", "10.0.0.9"); },
       {"addresses-disagree"},
       kExitProblem},
      {"an address that is no dotted IPv4 address, everywhere alike",
       [](Installation& i) {
         // All three places get the same text. If one were left out, the addresses would disagree
         // as well and the exit status would no longer be kExitOk.
         i.registry.SeedText(RegView::Own32, kDevice0404, "IPAddress", "device.local");
         i.registry.SeedText(RegView::Native64, kDevice0404, "IPAddress", "device.local");
         i.profiles.Seed(kIni, "DeviceInformation1", "IPAddress", "device.local");
       },
       {"address-not-ipv4"},
       kExitOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const StatusReport report = GatherAfter(c.damage);
    EXPECT_EQ(FindingIds(report), c.findings);
    EXPECT_EQ(StatusExitStatus(report.findings), c.exitStatus);
  }
}

TEST_F(CtlRegistryTest, TheRegisteredTargetIsTheOwnViewsApi0404Address) {
  Installation install(system_);
  install.registry.SeedText(RegView::Own32, kDevice0404, "IPAddress", "10.78.0.2");
  RegistryTarget target(install.registry);
  const std::optional<RegisteredAddress> read = target.Read();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->address, "10.78.0.2");
  EXPECT_EQ(read->port, 7000u);
  // The 64-bit registration is still there with its address. Read gives nothing all the same, so
  // it does not fall back to the other view, and the same object reads afresh on each call.
  IgnoreResult(install.registry.DeleteKeyByPath(kDevice0404, RegView::Own32), "a missing registration");
  EXPECT_FALSE(target.Read());
}

// `set` against the dialog's own start-up and save with the same choices.
TEST_F(CtlRegistryTest, SetWritesWhatTheDialogsOkWritesAndKeepsWhatItIsNotGiven) {
  Installation set(system_);
  Installation dialog(system_);
  for (Installation* install : {&set, &dialog}) {
    // Neither this pin choice nor the logging is named in the changes below. Both start alike in
    // the two installations, so a writer that put defaults in their place would show up as a
    // difference.
    install->registry.SeedNumber(RegView::Own32, kDevice0404, "DWCAN J1962 Pins 3, 11", 11);
    install->registry.SeedNumber(RegView::Own32, kDevice0404, "Logging", LogError);
  }

  RequestedChanges changes;
  changes.address = "10.20.30.40";
  // Channel 0 here is the same choice as PinSwitch.Pins6And14 on the dialog's side, and the two
  // have to be given the same number.
  changes.channels[0] = 9;  // pins 6, 14
  RegistrySettingsWriter writer(set.env, fileCheck_, lock_);
  const SetOutcome outcome = writer.Apply(changes);
  ASSERT_TRUE(outcome.Succeeded()) << ::testing::PrintToString(outcome.obstacles)
                                   << ::testing::PrintToString(outcome.failures);

  // The session is driven in the dialog's order: obtain, load, repair, load again, change, save,
  // close.
  RegistrationSession session(dialog.env);
  DeviceSettings settings;
  EXPECT_TRUE(session.ObtainRegistrations().empty());
  session.LoadRegistration(settings);
  EXPECT_TRUE(session.RepairRegistration(settings).empty());
  // Loaded again so that `settings` holds what the repair left in the registry. The two choices
  // are set only after this, because loading later would put the stored values back over them.
  session.LoadRegistration(settings);
  settings.PinSwitch.Pins6And14 = 9;
  settings.IPAddress = "10.20.30.40";
  EXPECT_TRUE(session.SaveSettings(settings).empty());
  session.CloseKeys();

  for (const RegView view : {RegView::Own32, RegView::Native64}) {
    for (const char* key : {kDevice0404, kDevice0500}) {
      // Whole keys are compared, so a value too many or too few counts as well as one that
      // differs.
      EXPECT_EQ(set.registry.Values(view, key), dialog.registry.Values(view, key)) << key;
    }
  }
  // Two missing keys would compare as equal above. The count shows that the comparison was between
  // full registrations.
  EXPECT_EQ(set.registry.Values(RegView::Own32, kDevice0404)->size(), 38u);
  EXPECT_EQ(set.profiles.Get(kIni, "DeviceInformation1", "IPAddress"), "10.20.30.40");
  // LogError was seeded in the registry only and `set` was given no logging, so this text comes
  // from the stored word.
  EXPECT_EQ(set.profiles.Get(kIni, "VendorInformation", "DebugLevel"), "1") << "the stored logging word is kept";
  // Fatal, because the loop indexes both lists by the same count. Comparing by position also holds
  // the two to the same order of writes.
  ASSERT_EQ(set.profiles.Writes().size(), dialog.profiles.Writes().size());
  for (std::size_t i = 0; i < set.profiles.Writes().size(); ++i) {
    EXPECT_EQ(set.profiles.Writes()[i].key, dialog.profiles.Writes()[i].key);
    EXPECT_EQ(set.profiles.Writes()[i].text, dialog.profiles.Writes()[i].text);
  }
}

TEST_F(CtlRegistryTest, SetCreatesMissingRegistrationsAndWritesNothingPastAKeyThatCannotBeUsed) {
  // No Installation here: registry and settings files start empty, so Apply has to create the
  // registrations before it can store anything.
  MemoryRegistry registry;
  MemoryProfileFiles profiles(system_);
  FakeFileVersions versions(system_);
  RegistrationEnvironment env{registry, profiles, system_, versions};
  RequestedChanges changes;
  // Only the logging is given. The registrations still have to be created whole with everything
  // else left open.
  changes.logging = LogData | LogAppend;
  RegistrySettingsWriter writer(env, fileCheck_, lock_);
  const SetOutcome created = writer.Apply(changes);
  ASSERT_TRUE(created.Succeeded()) << ::testing::PrintToString(created.obstacles);
  for (const RegView view : {RegView::Own32, RegView::Native64}) {
    EXPECT_TRUE(registry.KeyExists(view, kDevice0500));
  }
  EXPECT_EQ(profiles.Get(kIni, "VendorInformation", "DebugMode"), "1");

  // The keys made by the first Apply are still in place, so from here on the key exists but cannot
  // be opened. That is a different case from a missing one.
  registry.SetUnopenable(RegView::Native64, kDevice0404);
  // Changed so that a write would leave a trace: the old word still stored at the end means
  // nothing was written.
  changes.logging = LogTrace;
  const SetOutcome refused = writer.Apply(changes);
  ASSERT_EQ(refused.obstacles.size(), 1u);
  EXPECT_NE(refused.obstacles[0].find(std::string(kDevice0404) + " (64-bit view) cannot be opened for reading"),
            std::string::npos)
      << refused.obstacles[0];
  EXPECT_TRUE(refused.failures.empty());
  // The 32-bit key could have been written without trouble. Its old value shows that both views
  // are checked before either is touched.
  EXPECT_EQ(StoredNumber(registry, RegView::Own32, kDevice0404, "Logging"), LogData | LogAppend)
      << "the other views were not written either";
}

// A standard user: every registration can be read, none written. Status
// finds them all, reads no further than it must, and notes that set needs
// elevation; the notes leave the exit status at 0.
TEST_F(CtlRegistryTest, StatusReadsWithReadRightsAndNotesAKeyItCouldNotWrite) {
  Installation install(system_);
  for (const RegView view : {RegView::Own32, RegView::Native64}) {
    // Set only after the Installation is built, as its session has to write these very keys.
    for (const char* key : {kDevice0404, kDevice0500}) install.registry.SetReadOnly(view, key);
  }
  // Drops what setting up recorded, including the writes that made the registrations. They would
  // otherwise fail the checks below.
  install.registry.ClearAccesses();
  RegistryStatusGatherer gatherer(install.env, install.files);
  const StatusReport report = gatherer.Gather();
  for (const RegistrationReport& registration : report.registrations) EXPECT_TRUE(registration.found);
  EXPECT_EQ(FindingIds(report), std::set<std::string>{"registration-read-only"});
  // Two views with two keys each: one note for each registration, although they share one id.
  EXPECT_EQ(report.findings.size(), 4u);
  EXPECT_EQ(StatusExitStatus(report.findings), kExitOk);
  for (const MemoryRegistry::AccessRecord& access : install.registry.Accesses()) {
    EXPECT_NE(access.access, MemoryRegistry::Access::Write) << access.keyPath << " " << access.valueName;
    EXPECT_NE(access.access, MemoryRegistry::Access::Create) << access.keyPath;
    // The one open for writing is the check of the own key, closed unwritten.
    if (access.access == MemoryRegistry::Access::Open && access.accessAsked == KeyAccess::Write) {
      EXPECT_EQ(access.status, kRegAccessDenied) << access.keyPath;
    }
  }

  RegistryTarget target(install.registry);
  const std::optional<RegisteredAddress> read = target.Read();
  ASSERT_TRUE(read) << "probe reads the address with read rights";
  EXPECT_EQ(read->address, "192.168.1.1");
}

// A key that exists but cannot be opened is named, whatever it hides, and
// never counted as a missing registration.
TEST_F(CtlRegistryTest, AKeyThatCannotBeOpenedIsNamedNotTakenForMissing) {
  // "Acme - Box" sorts before "Zandor Instruments - VORN", so a search in key order meets it first
  // and cannot tell whether it is ours.
  const std::string locked0404 = std::string(kParent0404) + "\\Acme - Box";
  struct Case {
    const char* title;
    std::function<void(Installation&)> damage;
    std::string named;  // the key the finding names
    bool found;         // the registration is still found
  };
  const Case cases[] = {
      {"another vendor's key ahead of ours",
       [&](Installation& i) {
         SeedDeviceKey(i.registry, RegView::Native64, locked0404, "Acme", "Box");
         // Locked after seeding, since the key needs its vendor and name before it is closed off.
         i.registry.SetUnopenable(RegView::Native64, locked0404);
       },
       "HKEY_LOCAL_MACHINE\\" + locked0404 + " (64-bit view)", true},
      {"our own key, so that it cannot be told",
       [](Installation& i) { i.registry.SetUnopenable(RegView::Own32, kDevice0404); },
       std::string("HKEY_LOCAL_MACHINE\\") + kDevice0404 + " (32-bit view)", false},
      {"the parent", [](Installation& i) { i.registry.SetUnopenable(RegView::Own32, kParent0500); },
       std::string("HKEY_LOCAL_MACHINE\\") + kParent0500 + " (32-bit view)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const StatusReport report = GatherAfter(c.damage);
    // The set holds this id alone, so the case where our own registration is out of reach must not
    // add registration-missing.
    EXPECT_EQ(FindingIds(report), std::set<std::string>{"key-unreadable"});
    ASSERT_EQ(report.findings.size(), 1u);
    // The full path with its view and the Windows code are part of what the user is told, so the
    // text is checked and not only the id.
    EXPECT_NE(report.findings[0].text.find(c.named + " exists but cannot be opened (Windows error 5)"),
              std::string::npos)
        << report.findings[0].text;
    EXPECT_EQ(StatusExitStatus(report.findings), kExitProblem);
    std::size_t found = 0;
    for (const RegistrationReport& registration : report.registrations) found += registration.found ? 1 : 0;
    // A locked key of ours, or a locked parent, costs exactly one of the four registrations: the
    // other API and the other view are still found.
    EXPECT_EQ(found, c.found ? 4u : 3u);
  }
  // Behind ours, a locked key hides nothing of ours.
  Installation behind(system_);
  // "Zz Other" sorts behind our key. The search has found ours by the time it would get there, so
  // the lock gives no finding.
  const std::string after = std::string(kParent0404) + "\\Zz Other";
  SeedDeviceKey(behind.registry, RegView::Own32, after, "Other", "Box");
  behind.registry.SetUnopenable(RegView::Own32, after);
  RegistryStatusGatherer gatherer(behind.env, behind.files);
  EXPECT_TRUE(gatherer.Gather().findings.empty());
}

// Whatever would refuse a write, in either view or in the settings file, is
// found before the first write: then nothing at all is written, and each
// obstacle is named.
TEST_F(CtlRegistryTest, SetWritesNothingWhenAnythingItWouldWriteRefuses) {
  const std::string locked = std::string(kParent0404) + "\\Acme - Box";
  struct Case {
    const char* title;
    std::function<void(Installation&, FakeFileCheck&)> damage;
    // The number of entries is checked too, so an obstacle that is not listed here fails the case.
    std::vector<std::string> obstacles;  // a part of each line, in order
  };
  const Case cases[] = {
      {"another vendor's locked key ahead of ours in the 32-bit view",
       [&](Installation& i, FakeFileCheck&) {
         SeedDeviceKey(i.registry, RegView::Own32, locked, "Acme", "Box");
         i.registry.SetUnopenable(RegView::Own32, locked);
       },
       {"HKEY_LOCAL_MACHINE\\" + locked +
        " (32-bit view) cannot be opened for reading (Windows error 5); "
        "the search for the API 04.04 registration stops there"}},
      {"our key read-only in the 64-bit view, and the settings file refused",
       [](Installation& i, FakeFileCheck& files) {
         // Two refusals at once, in different places. Both have to be named, registry first and
         // settings file second, so the check goes on after the first one.
         i.registry.SetReadOnly(RegView::Native64, kDevice0500);
         files.refusing[kIni] = WindowsStatus(32);
       },
       {std::string(kDevice0500) + " (64-bit view) cannot be opened for writing (Windows error 5)",
        std::string(kIni) + " cannot be opened for writing (Windows error 32)"}},
      {"a registration to be created below a read-only parent",
       [](Installation& i, FakeFileCheck&) {
         // IgnoreResult drops the outcome of the delete. If the key were still there, no creation
         // would be needed and the expected line about the parent would not come.
         IgnoreResult(i.registry.DeleteKeyByPath(kDevice0500, RegView::Native64), "seeding");
         i.registry.SetReadOnly(RegView::Native64, kParent0500);
       },
       {std::string(kParent0500) + " (64-bit view) cannot be opened for writing (Windows error 5); "
                                   "the API 05.00 registration cannot be created below it"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Installation install(system_);
    FakeFileCheck files;
    c.damage(install, files);
    install.registry.ClearAccesses();
    // Setting up may have written files already, so the count is compared with this one and not
    // with zero.
    const std::size_t fileWritesBefore = install.profiles.Writes().size();
    // A missing key is kept as an empty optional. In the last case the deleted registration has to
    // be still missing afterwards, not merely empty.
    std::vector<std::optional<std::vector<MemoryRegistry::StoredValue>>> before;
    for (const RegView view : {RegView::Own32, RegView::Native64}) {
      for (const char* key : {kDevice0404, kDevice0500}) before.push_back(install.registry.Values(view, key));
    }

    RequestedChanges changes;
    changes.address = "10.20.30.40";
    // API 05.00 keeps no address. With the logging given as well, there is something to change in
    // each of the registrations.
    changes.logging = LogTrace;
    RegistrySettingsWriter writer(install.env, files, lock_);
    const SetOutcome outcome = writer.Apply(changes);

    // Fatal, because the loop reads outcome.obstacles up to the expected count.
    ASSERT_EQ(outcome.obstacles.size(), c.obstacles.size()) << ::testing::PrintToString(outcome.obstacles);
    for (std::size_t i = 0; i < c.obstacles.size(); ++i) {
      EXPECT_NE(outcome.obstacles[i].find(c.obstacles[i]), std::string::npos) << outcome.obstacles[i];
    }
    EXPECT_TRUE(outcome.failures.empty());
    // Writing the same data again would leave the keys equal to their copies, so the recorded
    // accesses are checked as well as the contents.
    for (const MemoryRegistry::AccessRecord& access : install.registry.Accesses()) {
      EXPECT_NE(access.access, MemoryRegistry::Access::Write) << access.keyPath << " " << access.valueName;
      EXPECT_NE(access.access, MemoryRegistry::Access::Create) << access.keyPath;
    }
    EXPECT_EQ(install.profiles.Writes().size(), fileWritesBefore);
    std::size_t index = 0;
    for (const RegView view : {RegView::Own32, RegView::Native64}) {
      // Walks views and keys in the same order as the loop that filled `before`. The index fits
      // only as long as the two loops stay alike.
      for (const char* key : {kDevice0404, kDevice0500}) EXPECT_EQ(install.registry.Values(view, key), before[index++]);
    }
  }
}

// Another writer holds the settings: set waits the bounded time, then writes
// nothing and says why. Given the lock, it holds it for every write, and
// gives it back.
TEST_F(CtlRegistryTest, SetWritesOnlyWhileItHoldsTheSettingsLock) {
  Installation install(system_);
  // The wrappers pass calls on to the installation and note in lock_ each write made while the
  // lock is not held. The writer gets an environment built on them, so it cannot reach the store
  // around them.
  LockWatchingRegistry registry(install.registry, lock_);
  LockWatchingProfiles profiles(install.profiles, lock_);
  RegistrationEnvironment env{registry, profiles, install.env.system, install.env.versions};
  RegistrySettingsWriter writer(env, fileCheck_, lock_);
  RequestedChanges changes;
  changes.address = "10.20.30.40";
  changes.logging = LogTrace;
  // Gives the later, successful run a key to create, so creation is watched under the lock as well
  // as plain writes.
  IgnoreResult(install.registry.DeleteKeyByPath(kDevice0500, RegView::Native64), "a registration to create as well");

  const struct {
    LockAttempt::Outcome answer;
    long code;
    const char* line;
  } refusals[] = {
      {LockAttempt::Outcome::TimedOut, 0, "another program kept the VORN settings busy for 30 s"},
      {LockAttempt::Outcome::Failed, 5, "cannot be had (Windows error 5)"},
  };
  for (const auto& refusal : refusals) {
    // The fake answers with whatever is set here, so both lines have to come before Apply.
    lock_.answer = refusal.answer;
    lock_.status = WindowsStatus(refusal.code);
    install.registry.ClearAccesses();
    const std::size_t fileWritesBefore = install.profiles.Writes().size();
    const SetOutcome outcome = writer.Apply(changes);
    ASSERT_EQ(outcome.obstacles.size(), 1u);
    EXPECT_NE(outcome.obstacles[0].find(refusal.line), std::string::npos) << outcome.obstacles[0];
    EXPECT_TRUE(install.registry.Accesses().empty()) << "not even read before the lock is had";
    EXPECT_EQ(install.profiles.Writes().size(), fileWritesBefore);
  }
  // Two entries for two refused calls: each asks for the lock once, with the bounded wait, and
  // does not try again by itself. Checked before the third call adds its own entry.
  EXPECT_EQ(lock_.bounds, std::vector<std::chrono::milliseconds>(2, kSettingsLockWait));

  // The same writer and the same changes as before. It succeeds now, so a refusal leaves nothing
  // behind that would stop a later try.
  lock_.answer = LockAttempt::Outcome::Held;
  const SetOutcome outcome = writer.Apply(changes);
  ASSERT_TRUE(outcome.Succeeded()) << ::testing::PrintToString(outcome.failures);
  EXPECT_TRUE(install.registry.KeyExists(RegView::Native64, kDevice0500));
  EXPECT_EQ(install.profiles.Get(kIni, "DeviceInformation1", "IPAddress"), "10.20.30.40");
  EXPECT_TRUE(lock_.unlockedWrites.empty()) << ::testing::PrintToString(lock_.unlockedWrites);
  EXPECT_EQ(lock_.depth, 0) << "given back";
  // The two refused calls count here too: a lock that was not obtained must not be released.
  EXPECT_EQ(lock_.releasedUnheld, 0);
}

// A damaged machine: a registration missing, a fixed value changed, a path
// to a removed folder, "Logging" gone, and the addresses disagreeing. The dry
// run lists every change and writes nothing; the repair makes them, leaves
// no error finding, and run again finds nothing to change and writes nothing.
TEST_F(CtlRegistryTest, RepairBringsADamagedMachineBackToOneTruth) {
  Installation install(system_);
  // The address in the 32-bit API 04.04 registration is the one the repair goes by. The settings
  // file and the 64-bit view get two other addresses, so it is clear which of the three won.
  const std::string address32 = "10.1.2.3";
  install.registry.SeedText(RegView::Own32, kDevice0404, "IPAddress", address32);
  // This logging and the pin choice below are the user's and not damage. They are here to see
  // whether the recreated 64-bit registration takes them over.
  install.registry.SeedNumber(RegView::Own32, kDevice0404, "Logging", LogTrace);
  install.registry.SeedNumber(RegView::Own32, kDevice0404, "DWCAN J1962 Pins 1, 9", 12);
  install.profiles.Seed(kIni, "DeviceInformation1", "IPAddress", "10.7.7.7");
  install.registry.SeedText(RegView::Native64, kDevice0404, "IPAddress", "10.9.9.9");
  install.registry.SeedText(RegView::Native64, kDevice0404, "ConfigApplication", "C:\\Removed\\VORNConfig.exe");
  install.registry.SeedText(RegView::Own32, kDevice0500, "FunctionLibrary", "C:\\old.dll");
  // Stored as text where a number belongs. The repair does not convert it: the list below expects
  // 2, not 1.
  install.registry.SeedText(RegView::Own32, kDevice0500, "Logging", "1");
  IgnoreResult(install.registry.DeleteKeyByPath(kDevice0500, RegView::Native64), "the damage");
  RegistryStatusGatherer status(install.env, install.files);
  const std::set<std::string> before = FindingIds(status.Gather());
  for (const char* id : {"registration-missing", "addresses-disagree", "config-application-missing", "library-missing",
                         "value-wrong-kind"}) {
    // Only asks that each id is there. One kind of damage may bring other findings with it, and
    // those are left open.
    EXPECT_EQ(before.count(id), 1u) << id;
  }

  RegistryRepairer repairer(install.env, install.files, fileCheck_, lock_);
  install.registry.ClearAccesses();
  const std::size_t fileWritesBefore = install.profiles.Writes().size();
  // No address is given, so the registered one is kept. `true` makes it a dry run.
  const RepairOutcome dry = repairer.Repair(std::nullopt, true);
  std::set<std::string> listed;
  for (const RepairChange& change : dry.changes) {
    // A created registration has no value name, which leaves a blank before the colon: "(64-bit
    // view) : (missing) -> created". A set is used because the order of the changes does not
    // matter.
    listed.insert(change.place + " " + change.value + ": " + change.before + " -> " + change.after);
  }
  const std::set<std::string> expected = {
      "the API 05.00 registration (64-bit view) : (missing) -> created",
      "the API 04.04 registration (64-bit view) IPAddress: \"10.9.9.9\" -> \"10.1.2.3\"",
      "the API 04.04 registration (64-bit view) ConfigApplication: \"C:\\Removed\\VORNConfig.exe\" -> "
      "\"C:\\VORN64\\VORNConfig.exe\"",
      "the API 05.00 registration (32-bit view) FunctionLibrary: \"C:\\old.dll\" -> "
      "\"C:\\windows\\syswow64\\j2534VORN050032.dll\"",
      "the API 05.00 registration (32-bit view) Logging: REG_SZ \"1\" -> 2",
      "ZIVORN.ini [DeviceInformation1] IPAddress: \"10.7.7.7\" -> \"10.1.2.3\"",
  };
  EXPECT_EQ(listed, expected);
  for (const MemoryRegistry::AccessRecord& access : install.registry.Accesses()) {
    EXPECT_NE(access.access, MemoryRegistry::Access::Write) << access.keyPath << " " << access.valueName;
    EXPECT_NE(access.access, MemoryRegistry::Access::Create) << access.keyPath;
  }
  EXPECT_EQ(install.profiles.Writes().size(), fileWritesBefore);

  // The same repairer after its dry run. The plan is made anew from the registry as it now stands.
  const RepairOutcome done = repairer.Repair(std::nullopt, false);
  EXPECT_TRUE(done.InOrder()) << ::testing::PrintToString(done.failures) << ::testing::PrintToString(done.obstacles);
  // As many changes as the dry run listed, so what the user was shown is what was done.
  EXPECT_EQ(done.changes.size(), dry.changes.size());
  EXPECT_EQ(FindingIds(status.Gather()), std::set<std::string>{});
  EXPECT_EQ(StoredNumber(install.registry, RegView::Native64, kDevice0500, "Logging"), LogTrace)
      << "the recreated registration keeps the user's logging";
  // The key was deleted above, so 12 can only have come from the registrations that were left, as
  // with the logging.
  EXPECT_EQ(StoredNumber(install.registry, RegView::Native64, kDevice0500, "DWCAN J1962 Pins 1, 9"), 12u);
  EXPECT_EQ(install.profiles.Get(kIni, "DeviceInformation1", "IPAddress"), address32);
  EXPECT_TRUE(lock_.unlockedWrites.empty());
  EXPECT_EQ(lock_.depth, 0);

  // In order: nothing to change, nothing written.
  install.registry.ClearAccesses();
  const RepairOutcome again = repairer.Repair(std::nullopt, false);
  EXPECT_TRUE(again.changes.empty()) << again.changes.front().place << " " << again.changes.front().value;
  EXPECT_TRUE(again.InOrder());
  // Only value writes are asked for here. Reading and opening keys is still needed to find out
  // that all is in order.
  EXPECT_TRUE(install.registry.ValueWrites().empty());

  // An address given is taken everywhere.
  const RepairOutcome given = repairer.Repair(std::string("10.5.5.5"), false);
  EXPECT_TRUE(given.InOrder());
  // Three places hold an address: API 04.04 in each of the two views, and the settings file. The
  // API 05.00 registrations hold none and add nothing.
  EXPECT_EQ(given.changes.size(), 3u);
  EXPECT_EQ(install.profiles.Get(kIni, "DeviceInformation1", "IPAddress"), "10.5.5.5");
  EXPECT_EQ(FindingIds(status.Gather()), std::set<std::string>{});
}

// Another vendor's key ahead of ours that refuses writing is only read: the
// finder and set's check both pass it, and set writes our keys.
TEST_F(CtlRegistryTest, AKeyAheadOfOursThatRefusesWritingStopsNeitherTheFinderNorSet) {
  const std::string foreign = std::string(kParent0404) + "\\Acme - Box";
  Installation install(system_);
  SeedDeviceKey(install.registry, RegView::Own32, foreign, "Acme", "Box");
  install.registry.SetReadOnly(RegView::Own32, foreign);
  // Our key is already there, so nothing has to be created below the parent. Its refusing writes
  // must therefore not count as an obstacle.
  install.registry.SetReadOnly(RegView::Own32, kParent0404);
  install.registry.ClearAccesses();

  RequestedChanges changes;
  changes.address = "10.20.30.40";
  RegistrySettingsWriter writer(install.env, fileCheck_, lock_);
  const SetOutcome outcome = writer.Apply(changes);
  EXPECT_TRUE(outcome.Succeeded()) << ::testing::PrintToString(outcome.obstacles)
                                   << ::testing::PrintToString(outcome.failures);
  EXPECT_EQ(StoredText(install.registry, RegView::Own32, kDevice0404, "IPAddress"), "10.20.30.40");
  // Exactly what SeedDeviceKey put there, so nothing of ours landed in the foreign key.
  EXPECT_EQ(install.registry.Values(RegView::Own32, foreign)->size(), 2u) << "Vendor and Name only";
  for (const MemoryRegistry::AccessRecord& access : install.registry.Accesses()) {
    if (access.access != MemoryRegistry::Access::Open) continue;
    if (access.keyPath == foreign || access.keyPath == kParent0404) {
      EXPECT_EQ(access.accessAsked, KeyAccess::Read) << access.keyPath;
    }
    // Each open succeeded, so the finder did not try for write access first and fall back to
    // reading after a refusal.
    EXPECT_EQ(access.status, kRegSuccess) << access.keyPath;
  }
}

// A write refused after the check (the power goes, a key is deleted from
// outside) is reported from the session's failure list: each one names the
// registration or file, the value and Windows' code.
TEST_F(CtlRegistryTest, SetReportsEachWriteThatFailedFromTheFailureList) {
  RequestedChanges changes;
  changes.address = "10.20.30.40";
  changes.logging = LogTrace;
  changes.channels[3] = 12;
  // Set on a healthy installation whose writes are refused from number
  // `failFrom` on (0: none); the outcome and how many writes were tried.
  const auto setWithFaults = [&](int failFrom) {
    // A fresh installation for each run, so write number n is the same write each time whatever
    // the run before it managed to store.
    Installation install(system_);
    FaultPlan plan;
    // Registry and settings files share one plan, so their writes are numbered in one row and a
    // fault can begin in either. The installation's own setting up went past these wrappers and is
    // not counted.
    FaultingRegistry registry(install.registry, plan);
    FaultingProfileFiles profiles(install.profiles, plan);
    RegistrationEnvironment env{registry, profiles, install.env.system, install.env.versions};
    RegistrySettingsWriter writer(env, fileCheck_, lock_);
    plan.FailFrom(failFrom);
    SetOutcome outcome = writer.Apply(changes);
    // The count is taken after Apply and is therefore the number of writes it tried, refused ones
    // included.
    return std::make_pair(std::move(outcome), plan.Writes());
  };
  // The run without faults gives the upper end for the loop below.
  const auto [clean, writes] = setWithFaults(0);
  ASSERT_TRUE(clean.Succeeded()) << ::testing::PrintToString(clean.failures);
  // If nothing were written, the loop would not run once and the test would pass without having
  // checked a failure.
  ASSERT_GT(writes, 10);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("writes refused from number " + std::to_string(n) + " of " + std::to_string(writes));
    const SetOutcome outcome = setWithFaults(n).first;
    // The faults come only with the writes, after the check has passed, so they belong among the
    // failures and not the obstacles.
    EXPECT_TRUE(outcome.obstacles.empty());
    ASSERT_FALSE(outcome.failures.empty());
    // From number n on, writes - n + 1 writes can fail. With 40 writes and n = 38 those are 38, 39
    // and 40, so three lines at most. Fewer are allowed.
    EXPECT_LE(outcome.failures.size(), static_cast<std::size_t>(writes - n + 1));
    for (const std::string& line : outcome.failures) {
      const bool place =
          line.find(" registration (") != std::string::npos || line.find("ZIVORN.ini") != std::string::npos;
      EXPECT_TRUE(place) << line;
      EXPECT_NE(line.find(": Windows error 5"), std::string::npos) << line;
    }
  }
}

TEST_F(CtlRegistryTest, BadInputToSetWritesNothingAnywhere) {
  Installation install(system_);
  // Rights are held throughout, so each refusal below comes from the input and not from missing
  // elevation.
  struct AlwaysAdmin : AdminRights {
    bool Held() override { return true; }
  } admin;
  struct NoSearch : DeviceSearch {
    SearchOutcome Search(int) override { return {}; }
  } search;
  struct NoProbe : ConnectionProbe {
    ProbeOutcome Probe(std::uint32_t, std::uint16_t, std::chrono::milliseconds) override { return {}; }
  } probe;
  struct SameText : TextConversion {
    std::string AnsiToUtf8(std::string_view text) override { return std::string(text); }
    std::string Utf8ToOutput(std::string_view text) override { return std::string(text); }
    std::string ErrorMessage(WindowsStatus) override { return {}; }
  } text;
  // Writer, status and target are the real ones over the in-memory store. The services above and
  // the repairer give back fixed or empty answers, since `set` with bad input has no need of them.
  RegistrySettingsWriter writer(install.env, fileCheck_, lock_);
  RegistryStatusGatherer status(install.env, install.files);
  RegistryTarget target(install.registry);
  struct NoRepair : MachineRepairer {
    RepairOutcome Repair(const std::optional<std::string>&, bool) override { return {}; }
  } repairer;
  CtlServices services{search, probe, target, status, admin, writer, text, repairer};
  const std::vector<std::vector<std::string>> bad = {
      {"set", "--address", "10.0.0.256"},
      {"set", "--address", "010.0.0.1"},
      {"set", "--address", "10.0.0.1", "--pins", "6-14=13"},
      {"set", "--pins", "2-10=1"},
      {"set", "--logging", "on:error,verbose"},
      {"set", "--logging", "maybe"},
      {"set", "--address"},
      {"set", "--pins", "6-14=1", "--colour", "red"},
  };
  install.registry.ClearAccesses();
  const std::size_t fileWritesBefore = install.profiles.Writes().size();
  const auto keysBefore = install.registry.AllKeys(RegView::Own32);
  for (const auto& arguments : bad) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCtl(arguments, "3.04", services, out, err), kExitUsage) << arguments.back();
    const std::string message = err.str();
    // One line break means one line of message, neither silence nor the whole usage text.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
  // The arguments are judged before a registry key is touched, so even the opens that a check
  // would make are absent.
  EXPECT_TRUE(install.registry.Accesses().empty()) << "not even opened";
  EXPECT_EQ(install.registry.AllKeys(RegView::Own32), keysBefore);
  EXPECT_EQ(install.profiles.Writes().size(), fileWritesBefore);
}

}  // namespace
}  // namespace vorn::testing
