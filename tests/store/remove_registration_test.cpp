// Removing registrations: which keys go, which stay, and which views are touched.

#include <algorithm>
#include <map>

#include "store/registration_maintenance.h"
#include "tests/store/registration_fixture.h"
#include "tests/support/device_constants.h"

namespace vorn::testing {
namespace {

// Checks removal on an in-memory registry that logs each access, so the tests can judge the order
// and the view of the calls as well as the keys left at the end. A table of starting states drives
// the main test, which seeds both views alike and compares them before and after. Further tests
// follow the log: which identity values are read, when the parent is deleted, and when the WOW64
// probe is asked. Seeding comes first in each test, then one removal call, then the checks.
std::string Below(const char* parent, const std::string& name) { return std::string(parent) + "\\" + name; }

// The key's own name and its "Name" value are separate, because recognition goes by the values:
// "My VORN" is removed for its values, while "Zandor Instruments - Other" stays. The last case
// uses null for identity values the key lacks.
struct SeededKey {
  std::string name;
  const char* vendor;
  const char* nameValue;
  bool unopenable = false;
  bool hasSubKey = false;
};

struct RemovalCase {
  const char* title;
  std::vector<SeededKey> keys;
  // False only in the first case; a case that lists keys sets it to true.
  bool seedParent;
  std::vector<std::string> remaining;  // sub-keys of the 04.04 parent afterwards
  bool parentRemains;
  // Only the two cases in which the removal is stopped set it, both to 5.
  long failure = 0;  // the code the removal lists for the registration, 0 for none
};

// Keys are visited in an order that ignores case, not in the order seeded: of "Second" and
// "first", "first" is met first and goes. An unopenable key ends the search, so the own key behind
// it stays and code 5 is reported. An own key with a sub-key cannot be deleted and gives 5 too.
// Vendor and name must match exactly, including case and trailing blanks. An empty parent stays if
// no key of ours was deleted from it.
const RemovalCase kRemovalCases[] = {
    {"no parent", {}, false, {}, false},
    {"empty parent", {}, true, {}, true},
    {"other vendors only",
     {{"Acme - Box", "Acme", "Box"}, {"Zandor Instruments - Other", kOwnVendor, "Other"}},
     true,
     {"Acme - Box", "Zandor Instruments - Other"},
     true},
    {"own key only", {{"Zandor Instruments - VORN", kOwnVendor, kOwnName}}, true, {}, false},
    {"own key among others, under another name",
     {{"Acme - Box", "Acme", "Box"}, {"My VORN", kOwnVendor, kOwnName}, {"Zeta", "Zeta Corp", "Z"}},
     true,
     {"Acme - Box", "Zeta"},
     true},
    {"two own keys: the first in enumeration order goes",
     {{"Second", kOwnVendor, kOwnName}, {"first", kOwnVendor, kOwnName}},
     true,
     {"Second"},
     true},
    {"an unopenable key ahead of the own key",
     {{"Acme - Locked", "Acme", "Box", true}, {"Zandor Instruments - VORN", kOwnVendor, kOwnName}},
     true,
     {"Acme - Locked", "Zandor Instruments - VORN"},
     true,
     5},
    {"own key with a sub-key of its own",
     {{"Zandor Instruments - VORN", kOwnVendor, kOwnName, false, true}},
     true,
     {"Zandor Instruments - VORN"},
     true,
     5},
    {"name differing in case", {{"K", kOwnVendor, "vorn"}}, true, {"K"}, true},
    {"vendor with a trailing blank", {{"K", "Zandor Instruments ", kOwnName}}, true, {"K"}, true},
    {"identity values missing", {{"K", nullptr, nullptr}}, true, {"K"}, true},
};

void SeedCase(MemoryRegistry& registry, const RemovalCase& c, RegView view) {
  if (c.seedParent) registry.SeedKey(view, kParent0404);
  for (const SeededKey& key : c.keys) {
    const std::string path = Below(kParent0404, key.name);
    SeedDeviceKey(registry, view, path, key.vendor, key.nameValue);
    // A value that plays no part in recognition, so the later comparison covers more than the
    // identity values.
    registry.SeedText(view, path, "Extra", "kept");
    if (key.hasSubKey) registry.SeedKey(view, path + "\\Child");
    if (key.unopenable) registry.SetUnopenable(view, path);
  }
}

using RemoveRegistrationTest = RegistrationTest;

TEST(RemoveRegistration, DeletesOnlyTheFirstRecognisedKeyAndAnEmptiedParent) {
  for (const RemovalCase& c : kRemovalCases) {
    SCOPED_TRACE(c.title);
    // A new registry for each case keeps keys and the access log of one case out of the next.
    MemoryRegistry registry;
    SeedCase(registry, c, RegView::Own32);
    // The same keys in the 64-bit view and an own key under the other parent must not move.
    SeedCase(registry, c, RegView::Native64);
    const std::string otherOwn = Below(kParent0500, "Zandor Instruments - VORN");
    SeedDeviceKey(registry, RegView::Own32, otherOwn, kOwnVendor, kOwnName);
    // Taken before the removal; afterwards each key still present is looked up here by its path.
    std::map<std::string, std::vector<MemoryRegistry::StoredValue>> before;
    for (const std::string& path : registry.AllKeys(RegView::Own32)) {
      before[path] = *registry.Values(RegView::Own32, path);
    }
    const std::vector<std::string> keys64 = registry.AllKeys(RegView::Native64);

    const WriteFailures failures = RemoveRegistration(registry, kRegistration0404View32);

    // A registration that may still be there is reported; nothing to remove is no failure.
    if (c.failure == 0) {
      EXPECT_TRUE(failures.empty());
    } else {
      // Stops the test before failures[0] is read from an empty list.
      ASSERT_EQ(failures.size(), 1u);
      // Compares addresses: the failure points to the variant object that was passed in, not to a
      // copy.
      EXPECT_EQ(failures[0].registration, &kRegistration0404View32);
      EXPECT_EQ(failures[0].value, "");
      EXPECT_EQ(failures[0].status, WindowsStatus(c.failure));
    }
    EXPECT_EQ(registry.KeyExists(RegView::Own32, kParent0404), c.parentRemains);
    EXPECT_EQ(registry.SubKeys(RegView::Own32, kParent0404), c.remaining);
    EXPECT_TRUE(registry.KeyExists(RegView::Own32, otherOwn));
    EXPECT_EQ(registry.AllKeys(RegView::Native64), keys64);
    // Goes through the whole log, so even a read in the 64-bit view would fail the test.
    for (const auto& access : registry.Accesses()) EXPECT_EQ(access.view, RegView::Own32);
    EXPECT_TRUE(registry.ValueWrites().empty());
    // Whatever stays keeps its values.
    for (const std::string& path : registry.AllKeys(RegView::Own32)) {
      EXPECT_EQ(*registry.Values(RegView::Own32, path), before[path]) << path;
    }
    // Also holds for the cases that end early, at an unopenable key or at a delete that fails.
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
  }
}

TEST_F(RemoveRegistrationTest, ReadsVendorBeforeNameAndStopsAtTheFirstMismatch) {
  // "A" has the right name but the wrong vendor, so its name must not be read at all. "B" has the
  // right vendor, so its name is read and then rejected. That makes three reads, not four.
  SeedDeviceKey(RegView::Own32, Below(kParent0404, "A"), "Acme", kOwnName);
  SeedDeviceKey(RegView::Own32, Below(kParent0404, "B"), kOwnVendor, "Other");
  EXPECT_TRUE(RemoveRegistration(registry_, kRegistration0404View32).empty());
  std::vector<std::pair<std::string, std::string>> reads;
  for (const auto& read : registry_.ValueReads()) reads.emplace_back(read.keyPath, read.valueName);
  EXPECT_EQ(reads, (std::vector<std::pair<std::string, std::string>>{{Below(kParent0404, "A"), "Vendor"},
                                                                     {Below(kParent0404, "B"), "Vendor"},
                                                                     {Below(kParent0404, "B"), "Name"}}));
}

TEST_F(RemoveRegistrationTest, DeletesTheParentOnlyAfterTheKeyCannotBeOpenedAgain) {
  SeedDeviceKey(RegView::Native64, Below(kParent0404, "Zandor Instruments - VORN"), kOwnVendor, kOwnName);
  EXPECT_TRUE(RemoveRegistration(registry_, kRegistration0404View64).empty());
  const auto& accesses = registry_.Accesses();
  const std::string device = Below(kParent0404, "Zandor Instruments - VORN");
  auto deleted = std::find_if(accesses.begin(), accesses.end(), [&](const auto& a) {
    return a.access == MemoryRegistry::Access::Delete && a.keyPath == device;
  });
  // The count below starts from this position, so the delete must have been found.
  ASSERT_NE(deleted, accesses.end());
  // Counts from the delete onward, so opens made while searching for the key are left out.
  const long reopens = std::count_if(deleted, accesses.end(), [&](const auto& a) {
    return a.access == MemoryRegistry::Access::Open && a.keyPath == device && a.status == kRegFileNotFound;
  });
  // The count is exact: the removal goes on trying to open the key after the first not-found
  // answer, until 100 have come back. Changing that number in the removal means changing it here.
  EXPECT_EQ(reopens, 100);
  // With the parent's delete as the last access in the log, all the reopens counted above came
  // before it.
  EXPECT_EQ(accesses.back().access, MemoryRegistry::Access::Delete);
  EXPECT_EQ(accesses.back().keyPath, kParent0404);
  EXPECT_EQ(accesses.back().view, RegView::Native64);
  EXPECT_FALSE(registry_.KeyExists(RegView::Native64, kParent0404));
}

// Records, at the moment of the WOW64 probe, how far the removal had got.
class ProbeRecorder final : public SystemInfo {
 public:
  // Keeps a reference to the registry, which has to outlive the recorder.
  ProbeRecorder(const MemoryRegistry& registry, bool wow64) : registry_(registry), wow64_(wow64) {}
  std::string WindowsDirectory() override { return "C:\\windows"; }
  std::string SystemDirectory() override { return "C:\\windows\\system32"; }
  std::string SystemWow64Directory() override { return "C:\\windows\\syswow64"; }
  bool RunningUnderWow64() override {
    // The log length at this moment is also the index of the first access made after the probe.
    // One entry is added per call, so the vector's size tells how often the probe was asked.
    accessesAtProbe.push_back(registry_.Accesses().size());
    return wow64_;
  }
  std::vector<std::size_t> accessesAtProbe;

 private:
  const MemoryRegistry& registry_;
  bool wow64_;
};

TEST(RemoveRegistration, RemoveAllAsksTheProbeOnceAfterTheOwnViewAndTouchesView64OnlyUnderWow64) {
  for (const bool wow64 : {false, true}) {
    SCOPED_TRACE(wow64 ? "64-bit Windows" : "32-bit Windows");
    MemoryRegistry registry;
    for (const RegView view : {RegView::Own32, RegView::Native64}) {
      for (const char* parent : {kParent0404, kParent0500}) {
        SeedDeviceKey(registry, view, Below(parent, "Zandor Instruments - VORN"), kOwnVendor, kOwnName);
      }
    }
    ProbeRecorder probe(registry, wow64);
    EXPECT_TRUE(RemoveAllRegistrations(registry, probe).empty());

    ASSERT_EQ(probe.accessesAtProbe.size(), 1u);
    const auto& accesses = registry.Accesses();
    const std::size_t atProbe = probe.accessesAtProbe[0];
    for (std::size_t i = 0; i < accesses.size(); ++i) {
      // Splits the log at the probe: if it was asked after 10 accesses, 0 to 9 must be in the own
      // view and 10 onward in the 64-bit view.
      EXPECT_EQ(accesses[i].view, i < atProbe ? RegView::Own32 : RegView::Native64) << i;
    }
    EXPECT_TRUE(registry.SubKeys(RegView::Own32, "Software").empty());
    // Both directions are checked: under WOW64 the 64-bit parents are gone, otherwise they are
    // still there. The loop above would not notice accesses to the 64-bit view on 32-bit Windows,
    // but this does if they removed keys.
    EXPECT_EQ(registry.SubKeys(RegView::Native64, "Software").empty(), wow64);
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
  }
}

}  // namespace
}  // namespace vorn::testing
