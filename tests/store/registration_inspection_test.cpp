// Reading a registration without changing it: the device keys below a
// parent, which are ours, and the kinds of the own key's values.

#include "store/registration_inspection.h"

#include <gtest/gtest.h>

#include "store/registration_maintenance.h"
#include "tests/store/registration_fixture.h"
#include "tests/support/device_constants.h"

namespace vorn::testing {
namespace {

class InspectionTest : public RegistrationTest {
 protected:
  // Full path of a device key below the 04.04 parent, for seeding the registry directly.
  std::string Below(const char* name) { return std::string(kParent0404) + "\\" + name; }
};

// The registry is left empty, so the missing parent has to come back as an empty result. The list
// of values is empty too, unlike that of a found key, where absent values are listed as Missing.
TEST_F(InspectionTest, AMissingParentHasNoKeysAndNoValues) {
  const RegistrationInspection inspection = InspectRegistration(registry_, kRegistration0404View32);
  EXPECT_FALSE(inspection.ParentFound());
  EXPECT_TRUE(inspection.deviceKeys.empty());
  EXPECT_FALSE(inspection.ownKeyName);
  EXPECT_TRUE(inspection.values.empty());
}

// The leading letters A to D fix the order of enumeration, so the indexes below are known. Two
// keys carry our vendor and name, which shows that the first one supplies the values and that both
// are counted.
TEST_F(InspectionTest, ListsEveryKeyTakesTheFirstOfOursAndReadsNothingIntoAWrongKind) {
  SeedDeviceKey(RegView::Own32, Below("Acme - Box"), "Acme", "Box");
  registry_.SeedText(RegView::Own32, Below("Acme - Box"), "FunctionLibrary", "C:\\acme.dll");
  SeedDeviceKey(RegView::Own32, Below("B locked"), "Acme", "Other");
  registry_.SetUnopenable(RegView::Own32, Below("B locked"));
  SeedDeviceKey(RegView::Own32, Below("C first"), kOwnVendor, kOwnName);
  // A number stored as text: the digits look right, but the kind is wrong.
  registry_.SeedText(RegView::Own32, Below("C first"), "PortNum", "7000");
  // The top bit is set, so a detour through a signed number would show.
  registry_.SeedNumber(RegView::Own32, Below("C first"), "Logging", 0x80000001u);
  registry_.SeedValue(RegView::Own32, Below("C first"), "DWCAN J1962 Pins 1, 9", kRegDword, {9, 0});
  // Type 2 is REG_EXPAND_SZ, which counts as text just as REG_SZ does.
  registry_.SeedValue(RegView::Own32, Below("C first"), "ProductVersion", 2, {'3', '.', '1', 0});
  SeedDeviceKey(RegView::Own32, Below("D second"), kOwnVendor, kOwnName);
  // Snapshot for the comparison at the end, which proves that inspecting changed no keys.
  const auto before = registry_.AllKeys(RegView::Own32);

  const RegistrationInspection inspection = InspectRegistration(registry_, kRegistration0404View32);

  EXPECT_TRUE(inspection.ParentFound());
  ASSERT_EQ(inspection.deviceKeys.size(), 4u);
  EXPECT_EQ(inspection.deviceKeys[0].functionLibrary, "C:\\acme.dll");
  EXPECT_FALSE(inspection.deviceKeys[0].ours);
  // The locked key keeps its place in the list, marked as not opened, so the keys after it are
  // still reached.
  EXPECT_FALSE(inspection.deviceKeys[1].Opened());
  EXPECT_TRUE(inspection.deviceKeys[2].ours);
  EXPECT_TRUE(inspection.deviceKeys[3].ours);
  EXPECT_EQ(inspection.ownKeyName, "C first");
  EXPECT_EQ(inspection.ownKeyCount, 2);

  struct Expected {
    const char* name;
    ValueState state;
  };
  // IPAddress and FunctionLibrary were not seeded on "C first". The library on the Acme key must
  // not leak into our values.
  const Expected expected[] = {
      {"IPAddress", ValueState::Missing},
      {"PortNum", ValueState::WrongKind},
      {"Logging", ValueState::Present},
      {"DWCAN J1962 Pins 1, 9", ValueState::WrongKind},  // REG_DWORD of two bytes
      {"ProductVersion", ValueState::Present},           // REG_EXPAND_SZ is text
      {"FunctionLibrary", ValueState::Missing},
  };
  for (const Expected& e : expected) {
    // Value returns null for a name the inspection does not cover. A covered name that is absent
    // from the registry still has an entry.
    const InspectedValue* value = inspection.Value(e.name);
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_EQ(value->state, e.state) << e.name;
  }
  EXPECT_EQ(inspection.Value("Logging")->number, 0x80000001u);
  EXPECT_EQ(inspection.Value("ProductVersion")->text, "3.1");
  EXPECT_EQ(inspection.Value("PortNum")->number, 0u) << "nothing read into a wrong kind";

  EXPECT_TRUE(registry_.ValueWrites().empty());
  EXPECT_EQ(registry_.AllKeys(RegView::Own32), before);
  // Every key opened during the walk must be closed again, also after the one that failed to open.
  EXPECT_EQ(registry_.OpenHandleCount(), 0u);
}

// Ties the inspection to FindOrCreateRegistration: a value that one side adds or stores as another
// kind without the other breaks this test.
TEST_F(InspectionTest, AFreshRegistrationOfEachApiIsWhollyPresent) {
  system_.wow64 = true;
  for (const RegistrationVariant* variant : {&kRegistration0404View32, &kRegistration0500View64}) {
    RegistrationKeys keys;
    // created must be true, otherwise the values checked below could come from an earlier key.
    ASSERT_TRUE(FindOrCreateRegistration(env_, *variant, keys).created);
    const RegistrationInspection inspection = InspectRegistration(registry_, *variant);
    // The list depends on the API: 14 values for 04.04 and 12 for 05.00. A new value means a new
    // count here.
    EXPECT_EQ(inspection.values.size(), variant->api == ApiVersion::V0404 ? 14u : 12u);
    for (const InspectedValue& value : inspection.values) {
      EXPECT_EQ(value.state, ValueState::Present) << value.name;
    }
    // IPAddress belongs to the 04.04 list, so for 05.00 the lookup must give null rather than a
    // Missing entry.
    EXPECT_EQ(inspection.Value("IPAddress") != nullptr, variant->api == ApiVersion::V0404);
  }
}

}  // namespace
}  // namespace vorn::testing
