// Finding the own device key, or creating it and writing a fresh registration.

#include <functional>

#include "store/registration_maintenance.h"
#include "tests/store/registration_fixture.h"
#include "tests/support/device_constants.h"

namespace vorn::testing {
namespace {

using Stored = MemoryRegistry::StoredValue;

// The data carries its closing zero and the stored type is 1, so an expected text equals only a
// value written with its terminator: "ab" becomes three bytes.
Stored Text(const char* name, const std::string& text) {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return Stored{name, 1, data};
}
// Gives type 4 with exactly four bytes, lowest first; each cast keeps the low eight bits, so 7000
// (0x1B58) is stored as 58 1B 00 00.
Stored Number(const std::string& name, std::uint32_t value) {
  return Stored{name,
                4,
                {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

// The values of a fresh registration in the order they are written.
std::vector<Stored> FreshValues(bool api0404, const std::string& library, const std::string& productVersion,
                                const std::string& presentPath) {
  // Position matters because the result is compared as a whole vector. The 04.04 extras are
  // slotted in between the common values, not appended after them.
  std::vector<Stored> values{Text("FunctionLibrary", library)};
  if (api0404) values.push_back(Text("IPAddress", "192.168.1.1"));
  values.push_back(Text("Vendor", "Zandor Instruments"));
  values.push_back(Text("Name", "VORN"));
  if (api0404) {
    values.push_back(Number("PortNum", 7000));
    for (const auto& [name, count] : std::vector<std::pair<const char*, std::uint32_t>>{{"CAN", 4},
                                                                                        {"ISO15765", 4},
                                                                                        {"CAN_PS", 3},
                                                                                        {"ISO15765_PS", 3},
                                                                                        {"FD_ISO15765_PS", 3},
                                                                                        {"FD_CAN_PS", 3},
                                                                                        {"ETHERNET_NDIS", 1}}) {
      values.push_back(Number(name, count));
    }
    // The channel is the outer loop, so all four prefixes of channel 1 come before CAN_CH2. That
    // makes 16 values, each set to 1.
    for (const char* channel : {"1", "2", "3", "4"}) {
      for (const char* prefix : {"CAN_CH", "ISO15765_CH", "FD_ISO15765_CH", "FD_CAN_CH"}) {
        values.push_back(Number(std::string(prefix) + channel, 1));
      }
    }
    values.push_back(Number("TimeStampResolution (microseconds)", 10));
  }
  values.push_back(Text("APIVersion", api0404 ? "04.04" : "05.00"));
  values.push_back(Text("ProductVersion", productVersion));
  values.push_back(Number("Logging", 0));
  // The path is joined by plain concatenation, so an empty presentPath leaves "\VORNConfig.exe"
  // with its leading backslash.
  values.push_back(Text("ConfigApplication", presentPath + "\\VORNConfig.exe"));
  values.push_back(Text("LoggingDirectory", presentPath + "\\Logs"));
  values.push_back(Number("DWCAN J1962 Pins 6, 14", 1));
  values.push_back(Number("DWCAN J1962 Pins 3, 11", 2));
  values.push_back(Number("DWCAN J1962 Pins 12, 13", 3));
  values.push_back(Number("DWCAN J1962 Pins 1, 9", 4));
  return values;
}

// Find runs one search through the fixture's environment and keeps the outcome in the members
// below, so a test can check the returned slot, the created flag and the failures separately. A
// second Find overwrites fresh_ and failures_.
class FindOrCreateTest : public RegistrationTest {
 protected:
  // Owns the slot that Find returns a reference to, so that reference is good only while the
  // fixture lives, and resetting the slot here changes what the reference shows.
  RegistrationKeys keys_;
  bool fresh_ = false;
  WriteFailures failures_;

  RegKey& Find(const RegistrationVariant& variant) {
    // The result object is local, but its key refers to a slot inside keys_, which is why
    // returning it does not dangle.
    ObtainedRegistration obtained = FindOrCreateRegistration(env_, variant, keys_);
    fresh_ = obtained.created;
    failures_ = std::move(obtained.failures);
    return obtained.key;
  }
  // The registration is listed once, as its key, with `code`.
  void ExpectKeyListed(const RegistrationVariant& variant, long code) const {
    // An assertion rather than an expectation, because indexing an empty list below would be
    // undefined. It ends only this helper; the calling test carries on.
    ASSERT_EQ(failures_.size(), 1u);
    // The registration is matched by address, so callers must pass the same variant object they
    // gave to Find, not a copy.
    EXPECT_EQ(failures_[0].registration, &variant);
    EXPECT_EQ(failures_[0].value, "");
    EXPECT_EQ(failures_[0].status, WindowsStatus(code));
  }
  // A marker value that tells which key a slot holds.
  static std::optional<std::string> Marker(const RegKey& key) { return key.ReadText("Marker"); }
  // The key's own name doubles as its marker, so a test that expects the slot to hold key C
  // compares the marker with "C". The name parameter is the key; nameValue is what goes into its
  // Name value.
  void SeedMarked(const std::string& name, const char* vendor, const char* nameValue) {
    const std::string path = std::string(kParent0404) + "\\" + name;
    SeedDeviceKey(RegView::Own32, path, vendor, nameValue);
    registry_.SeedText(RegView::Own32, path, "Marker", name);
  }
  std::vector<std::string> KeysRead() const {
    std::vector<std::string> paths;
    for (const auto& read : registry_.ValueReads()) {
      if (paths.empty() || paths.back() != read.keyPath) paths.push_back(read.keyPath);
    }
    return paths;
  }
};

// One row pairs a variant and system kind with what the registration must then contain. Without a
// version resource the expected product version is the API version, such as "04.04".
struct FreshCase {
  const RegistrationVariant* variant;
  bool wow64;
  const char* library;
  const char* productVersion;  // what the library's resource yields; null for no resource
  const char* expectedProductVersion;
  const char* presentPath;
  bool seedsRp1210;
};

TEST_F(FindOrCreateTest, FreshRegistrationWritesEachVariantsValuesInOrder) {
  // The library directory depends on both the view and wow64: a 32-bit registration expects
  // syswow64 under wow64 and system32 otherwise, while the 64-bit ones expect system32.
  const FreshCase cases[] = {
      {&kRegistration0404View32, true, "C:\\windows\\syswow64\\j2534VORN32.dll", "2.1.7", "2.1.7", "C:\\VORN32", true},
      {&kRegistration0404View32, false, "C:\\windows\\system32\\j2534VORN32.dll", nullptr, "04.04", "C:\\VORN32", true},
      {&kRegistration0500View32, true, "C:\\windows\\syswow64\\j2534VORN050032.dll", nullptr, "05.00", "C:\\VORN32",
       false},
      {&kRegistration0404View64, true, "C:\\windows\\system32\\j2534VORN64.dll", nullptr, "04.04", "D:\\VORN 64",
       false},
      {&kRegistration0500View64, true, "C:\\windows\\system32\\j2534VORN050064.dll", "5.0.0.1", "5.0.0.1",
       "D:\\VORN 64", false},
  };
  for (const FreshCase& c : cases) {
    SCOPED_TRACE(c.library);
    // Each case gets its own registry, profiles and keys, since the write count and the check for
    // an empty other view would otherwise include earlier cases.
    MemoryRegistry registry;
    MemorySystemInfo system;
    system.wow64 = c.wow64;
    MemoryProfileFiles profiles(system);
    // Both settings files exist with different directories, so reading the one for the wrong view
    // shows up as a wrong path in the values.
    profiles.Seed("C:\\windows\\j2534VORN32.INI", "DefaultDirectory", "PresentPath", "C:\\VORN32");
    profiles.Seed("C:\\windows\\j2534VORN64.INI", "DefaultDirectory", "PresentPath", "D:\\VORN 64");
    FakeFileVersions versions(system);
    if (c.productVersion != nullptr) versions.files[c.library].productVersion = c.productVersion;
    RegistrationEnvironment env{registry, profiles, system, versions};
    RegistrationKeys keys;

    const ObtainedRegistration obtained = FindOrCreateRegistration(env, *c.variant, keys);
    RegKey& slot = obtained.key;

    // Compares addresses: the result must be the caller's own slot, selected through the variant's
    // member pointer, not another key object.
    EXPECT_EQ(&slot, &(keys.*c.variant->slot));
    EXPECT_TRUE(slot.IsOpen());
    EXPECT_TRUE(obtained.created);
    const bool api0404 = c.variant->api == ApiVersion::V0404;
    const std::vector<Stored> expected = FreshValues(api0404, c.library, c.expectedProductVersion, c.presentPath);
    // Guards the expected list itself. For 04.04 it is 4 values up to Name, PortNum, 7 counts, 16
    // channel values, the timestamp resolution and 9 closing values, 38 in all; for 05.00 it is 3
    // plus 9.
    EXPECT_EQ(expected.size(), api0404 ? 38u : 12u);
    EXPECT_EQ(registry.Values(c.variant->view, c.variant->devicePath), expected);
    // Together with the comparison above, this shows that each value is written once: a rewrite,
    // or a write to another key, would raise the count.
    EXPECT_EQ(registry.ValueWrites().size(), expected.size());
    // Not even an empty parent key may appear in the view that the variant does not use.
    const RegView otherView = c.variant->view == RegView::Own32 ? RegView::Native64 : RegView::Own32;
    EXPECT_TRUE(registry.AllKeys(otherView).empty());
    if (c.seedsRp1210) {
      EXPECT_EQ(profiles.Sections("C:\\windows\\ZIVORN.ini"), std::vector<std::string>{"DeviceInformation1"});
      EXPECT_EQ(profiles.Get("C:\\windows\\ZIVORN.ini", "DeviceInformation1", "IPAddress"), "192.168.1.1");
    } else {
      EXPECT_FALSE(profiles.FileExists("ZIVORN.ini"));
    }
  }
}

// The stored directory may be cut when it is read, but appending to it must not shorten it
// further. With 250 characters the program path is 265 long, and with the 255 that survive from
// 300 it is 270, both beyond the usual 260 of MAX_PATH.
TEST_F(FindOrCreateTest, InstallationDirectoryIsComposedUncut) {
  const std::string long250(250, 'p');
  const std::string long300(300, 'q');
  struct Case {
    const char* title;
    // No value means that no settings file is seeded at all, which must read as an empty
    // directory.
    std::optional<std::string> stored;
    std::string presentPath;
  };
  const Case cases[] = {
      {"missing settings file", std::nullopt, ""},
      {"ordinary directory", std::string("C:\\Program Files\\VORN"), "C:\\Program Files\\VORN"},
      {"250 characters", long250, long250},
      {"300 characters arrive as 255", long300, long300.substr(0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    MemoryProfileFiles profiles(system_);
    if (c.stored) profiles.Seed("C:\\windows\\j2534VORN32.INI", "DefaultDirectory", "PresentPath", *c.stored);
    // Checked on its own first, so that a failure tells whether the reading or the later joining
    // went wrong.
    EXPECT_EQ(ReadPresentPath(profiles, system_, "\\j2534VORN32.INI"), c.presentPath);

    MemoryRegistry registry;
    RegistrationEnvironment env{registry, profiles, system_, versions_};
    RegistrationKeys keys;
    // The temporary result ends with this statement, yet slot stays usable because it refers into
    // keys, which lives until the end of the iteration.
    const RegKey& slot = FindOrCreateRegistration(env, kRegistration0500View32, keys).key;
    EXPECT_EQ(slot.ReadText("ConfigApplication"), c.presentPath + "\\VORNConfig.exe");
    EXPECT_EQ(slot.ReadText("LoggingDirectory"), c.presentPath + "\\Logs");
  }
}

// D is as good a match as C, so using C and never reading D shows that the search stops at the
// first match. A fails on Name and B on Vendor alone.
TEST_F(FindOrCreateTest, RecognisedThirdOfFiveIsUsedAndLaterKeysAreNotRead) {
  SeedMarked("A", "Acme", "Box");
  SeedMarked("B", "Zandor Instruments ", "VORN");  // Name matches, Vendor has a trailing blank
  SeedMarked("C", kOwnVendor, kOwnName);
  SeedMarked("D", kOwnVendor, kOwnName);
  SeedMarked("E", "Acme", "Box");
  // Compared again after the search to show that using an existing key neither adds nor removes
  // one.
  const auto keysBefore = registry_.AllKeys(RegView::Own32);

  const RegKey& slot = Find(kRegistration0404View32);

  EXPECT_EQ(Marker(slot), "C");
  EXPECT_FALSE(fresh_);
  EXPECT_TRUE(registry_.ValueWrites().empty());
  EXPECT_FALSE(profiles_.FileExists("ZIVORN.ini"));
  EXPECT_EQ(registry_.AllKeys(RegView::Own32), keysBefore);
  // "Name" first; "Vendor" only after a matching "Name".
  std::vector<std::pair<std::string, std::string>> reads;
  for (const auto& read : registry_.ValueReads()) {
    // Marker reads come from the test's own check above and are left out. The sizeof counts the
    // array's closing zero, which here makes up for the backslash after the parent, so only the
    // subkey name remains. This needs kParent0404 to be an array, not a pointer.
    if (read.valueName != "Marker") reads.emplace_back(read.keyPath.substr(sizeof kParent0404), read.valueName);
  }
  EXPECT_EQ(reads, (std::vector<std::pair<std::string, std::string>>{
                       {"A", "Name"}, {"B", "Name"}, {"B", "Vendor"}, {"C", "Name"}, {"C", "Vendor"}}));
  // Keys passed over were closed again.
  EXPECT_EQ(registry_.OpenHandleCount(), 1u);
}

TEST_F(FindOrCreateTest, IdentityStoredWithoutItsZeroIsStillRecognisedAndTheRemovalTakesIt) {
  // As some installers store text; a zero inside the data still ends it.
  const std::string parent = std::string(kParent0404) + "\\";
  registry_.SeedKey(RegView::Own32, parent + "A");
  registry_.SeedTextWithoutZero(RegView::Own32, parent + "A", "Name", kOwnName);
  // Read up to the inner zero, this Vendor is just "Zandor", so A is passed over although its Name
  // matches.
  registry_.SeedValue(RegView::Own32, parent + "A", "Vendor", kRegSz, {'Z', 'a', 'n', 'd', 'o', 'r', 0, 'X'});
  registry_.SeedKey(RegView::Own32, parent + "B");
  registry_.SeedTextWithoutZero(RegView::Own32, parent + "B", "Name", kOwnName);
  registry_.SeedTextWithoutZero(RegView::Own32, parent + "B", "Vendor", kOwnVendor);
  registry_.SeedText(RegView::Own32, parent + "B", "Marker", "B");
  const auto keysBefore = registry_.AllKeys(RegView::Own32);

  EXPECT_EQ(Marker(Find(kRegistration0404View32)), "B");
  EXPECT_FALSE(fresh_) << "no second registration beside the user's";
  EXPECT_EQ(registry_.AllKeys(RegView::Own32), keysBefore);
  EXPECT_TRUE(registry_.ValueWrites().empty());

  // Empties the slot that holds B, so the removal does not run while the test still keeps that
  // key.
  keys_.Key0404 = RegKey();
  // The removal must recognise keys the same way as the search: B goes although its texts lack
  // their zero, and A stays.
  EXPECT_TRUE(RemoveRegistration(registry_, kRegistration0404View32).empty());
  EXPECT_TRUE(registry_.KeyExists(RegView::Own32, parent + "A"));
  EXPECT_FALSE(registry_.KeyExists(RegView::Own32, parent + "B"));
}

// B would match, but the locked key comes before it in the enumeration. The search neither skips
// ahead to B nor falls back to creating a key; it leaves the slot closed and reports the failure.
TEST_F(FindOrCreateTest, UnopenableKeyAheadEndsTheSearchWithNothingCreated) {
  SeedMarked("A locked", "Acme", "Box");
  registry_.SetUnopenable(RegView::Own32, std::string(kParent0404) + "\\A locked");
  SeedMarked("B", kOwnVendor, kOwnName);
  const auto keysBefore = registry_.AllKeys(RegView::Own32);
  keys_.Key0404 = RegKey();

  const RegKey& slot = Find(kRegistration0404View32);

  EXPECT_FALSE(slot.IsOpen());
  EXPECT_FALSE(fresh_);
  EXPECT_EQ(registry_.AllKeys(RegView::Own32), keysBefore);
  EXPECT_TRUE(registry_.ValueWrites().empty());
  EXPECT_FALSE(profiles_.FileExists("ZIVORN.ini"));
  // Zero handles means that the parent opened for the enumeration was released on this early exit
  // too.
  EXPECT_EQ(registry_.OpenHandleCount(), 0u);
  ExpectKeyListed(kRegistration0404View32, 5);
}

TEST_F(FindOrCreateTest, FailedCreateStillRunsTheFreshRegistrationAgainstTheEmptySlot) {
  // The parent denies access: it cannot be opened and nothing can be created below it.
  registry_.SetUnopenable(RegView::Own32, kParent0404);

  const RegKey& slot = Find(kRegistration0404View32);

  EXPECT_FALSE(slot.IsOpen());
  // The created flag is set although the slot is closed, unlike the locked subkey case, where it
  // stays false. Callers therefore have to test the slot itself before relying on an open key.
  EXPECT_TRUE(fresh_);
  EXPECT_TRUE(registry_.ValueWrites().empty());
  EXPECT_FALSE(registry_.KeyExists(RegView::Own32, kDevice0404));
  // The ZIVORN.ini entry does not depend on the registry key, so it is written even though no
  // registry value could be.
  EXPECT_EQ(profiles_.Get("ZIVORN.ini", "DeviceInformation1", "IPAddress"), "192.168.1.1");
  // One entry stands for the whole failure; the values that could not be written are not listed
  // one by one.
  ExpectKeyListed(kRegistration0404View32, 5);
}

TEST_F(FindOrCreateTest, CreatesTheDeviceKeyWhereNoneIsRecognised) {
  struct Case {
    const char* title;
    std::function<void(MemoryRegistry&)> seed;
    std::vector<std::string> subKeysAfter;
  };
  // In the last case the key already has the device key's name but holds Name "VORN2". It is not
  // recognised, so the create step lands on that same key and fills it, leaving one subkey rather
  // than two.
  const Case cases[] = {
      {"missing parent", [](MemoryRegistry&) {}, {"Zandor Instruments - VORN"}},
      {"empty parent",
       [](MemoryRegistry& r) { r.SeedKey(RegView::Own32, kParent0404); },
       {"Zandor Instruments - VORN"}},
      {"other vendors only",
       [](MemoryRegistry& r) {
         // The full qualification selects the free function that takes a registry. Unqualified,
         // the name would find the fixture's member, which seeds the shared registry instead.
         vorn::testing::SeedDeviceKey(r, RegView::Own32, std::string(kParent0404) + "\\Acme", "Acme", "VORN");
         vorn::testing::SeedDeviceKey(r, RegView::Own32, std::string(kParent0404) + "\\Zulu", nullptr, "vorn");
       },
       {"Acme", "Zandor Instruments - VORN", "Zulu"}},
      {"own key name with another Name",
       [](MemoryRegistry& r) { vorn::testing::SeedDeviceKey(r, RegView::Own32, kDevice0404, kOwnVendor, "VORN2"); },
       {"Zandor Instruments - VORN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    MemoryRegistry registry;
    c.seed(registry);
    RegistrationEnvironment env{registry, profiles_, system_, versions_};
    RegistrationKeys keys;

    const ObtainedRegistration obtained = FindOrCreateRegistration(env, kRegistration0404View32, keys);
    const RegKey& slot = obtained.key;

    EXPECT_TRUE(obtained.created);
    EXPECT_EQ(registry.SubKeys(RegView::Own32, kParent0404), c.subKeysAfter);
    EXPECT_EQ(slot.ReadText("Name"), "VORN");
    EXPECT_EQ(slot.ReadText("Vendor"), "Zandor Instruments");
    // The count stays 38 even where Name and Vendor were seeded beforehand, because they are
    // overwritten in place.
    EXPECT_EQ(registry.Values(RegView::Own32, kDevice0404)->size(), 38u);
    EXPECT_EQ(registry.OpenHandleCount(), 1u);
    // Other vendors' keys are listed during the search but must receive no writes.
    for (const auto& write : registry.ValueWrites()) EXPECT_EQ(write.keyPath, kDevice0404);
  }
}

// zeta is seeded first, yet Alpha is used, so the enumeration order decides and not the order of
// creation.
TEST_F(FindOrCreateTest, TwoRecognisedKeysTheFirstInEnumerationOrderWins) {
  SeedMarked("zeta", kOwnVendor, kOwnName);
  SeedMarked("Alpha", kOwnVendor, kOwnName);
  EXPECT_EQ(Marker(Find(kRegistration0404View32)), "Alpha");
  EXPECT_FALSE(fresh_);
}

}  // namespace
}  // namespace vorn::testing
