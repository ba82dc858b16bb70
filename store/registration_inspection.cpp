/*
 * Takes a snapshot of one registration. InspectRegistration lists the device keys below the
 * parent, keeps the first one that IsOwnDeviceKey accepts open, and runs Inspect over its expected
 * values. Each stage needs the one before it: without a parent no keys are listed, and without an
 * own key no values are. Value, PresentText and PresentNumber then search the filled result and
 * never go back to the registry.
 */
#include "store/registration_inspection.h"

#include <cstring>
#include <iterator>

#include "store/registration_maintenance.h"
#include "store/registry_layout.h"

namespace vorn {
namespace {

struct ExpectedValue {
  const char* name;
  ValueKind kind;
  // Set for values that are inspected only when the variant's API is V0404; other variants get no
  // entry for them, not even a Missing one.
  bool api0404Only;
};

// In the order a report lists them: these, the pin values, then kValuesAfterPins.
constexpr ExpectedValue kValuesBeforePins[] = {
    {layout::kValueVendor, ValueKind::Text, false},    {layout::kValueName, ValueKind::Text, false},
    {layout::kValueIPAddress, ValueKind::Text, true},  {layout::kValuePortNum, ValueKind::Number, true},
    {layout::kValueLogging, ValueKind::Number, false},
};
constexpr ExpectedValue kValuesAfterPins[] = {
    {layout::kValueApiVersion, ValueKind::Text, false},       {layout::kValueProductVersion, ValueKind::Text, false},
    {layout::kValueFunctionLibrary, ValueKind::Text, false},  {layout::kValueConfigApplication, ValueKind::Text, false},
    {layout::kValueLoggingDirectory, ValueKind::Text, false},
};

InspectedValue Inspect(const RegKey& key, const ExpectedValue& expected) {
  InspectedValue value{expected.name, expected.kind, ValueState::Missing, 0, std::string(), 0};
  const std::size_t capacity = expected.kind == ValueKind::Text ? kRegTextCapacity : kRegNumberCapacity;
  const RegExpected<RegValue> read = key.ReadValue(expected.name, capacity);
  // Any failed read ends here, so the value stays Missing with storedType 0.
  if (!read.ok()) return value;
  value.storedType = read.value().type;
  if (expected.kind == ValueKind::Text) {
    value.state = IsTextType(read.value().type) ? ValueState::Present : ValueState::WrongKind;
    if (value.state == ValueState::Present) value.text = TextOf(read.value().data);
  } else {
    const std::optional<std::uint32_t> number = NumberOf(read.value().data);
    // Both the type and the data must fit: a port stored as REG_SZ becomes WrongKind, with
    // storedType 1 and number left at 0.
    value.state = read.value().type == kRegDword && number ? ValueState::Present : ValueState::WrongKind;
    if (value.state == ValueState::Present) value.number = *number;
  }
  return value;
}

}  // namespace

bool IsTextType(std::uint32_t type) {
  constexpr std::uint32_t kRegExpandSz = 2;
  return type == kRegSz || type == kRegExpandSz;
}

std::string RegistryTypeName(std::uint32_t type) {
  constexpr const char* kNames[] = {"REG_NONE",
                                    "REG_SZ",
                                    "REG_EXPAND_SZ",
                                    "REG_BINARY",
                                    "REG_DWORD",
                                    "REG_DWORD_BIG_ENDIAN",
                                    "REG_LINK",
                                    "REG_MULTI_SZ",
                                    "REG_RESOURCE_LIST",
                                    "REG_FULL_RESOURCE_DESCRIPTOR",
                                    "REG_RESOURCE_REQUIREMENTS_LIST",
                                    "REG_QWORD"};
  // The index is the type's number: 4 gives "REG_DWORD", 11 gives "REG_QWORD", and 12, past the
  // table, gives "type 12".
  if (type < std::size(kNames)) return kNames[type];
  return "type " + std::to_string(type);
}

// The pointer goes into `values`, so it holds only while that vector is unchanged and alive.
const InspectedValue* RegistrationInspection::Value(const char* name) const {
  for (const InspectedValue& value : values) {
    if (std::strcmp(value.name, name) == 0) return &value;
  }
  return nullptr;
}

std::optional<std::string> RegistrationInspection::PresentText(const char* name) const {
  const InspectedValue* value = Value(name);
  // Missing and WrongKind both end as no value, which keeps them apart from a stored empty text or
  // a stored 0.
  if (value == nullptr || value->state != ValueState::Present) return std::nullopt;
  return value->text;
}

std::optional<std::uint32_t> RegistrationInspection::PresentNumber(const char* name) const {
  const InspectedValue* value = Value(name);
  if (value == nullptr || value->state != ValueState::Present) return std::nullopt;
  return value->number;
}

RegistrationInspection InspectRegistration(Registry& registry, const RegistrationVariant& variant) {
  RegistrationInspection inspection;
  // Only the address is kept, so the variant must outlive the inspection.
  inspection.variant = &variant;
  const RegExpected<RegKey> parent = OpenLocalMachineKey(registry, variant.parentPath, variant.view, KeyAccess::Read);
  inspection.parentResult = parent.result();
  if (!parent.ok()) return inspection;

  RegKey own;
  // Every key is listed, whether or not it opens; the walk ends with the enumeration.
  const RegResult walked = parent.value().EnumSubKeys([&](const std::string& keyName) {
    DeviceKeyEntry entry;
    entry.keyName = keyName;
    RegExpected<RegKey> key = parent.value().OpenSubKey(entry.keyName, variant.view, KeyAccess::Read);
    entry.openResult = key.result();
    if (entry.Opened()) {
      entry.vendor = key.value().ReadText(layout::kValueVendor);
      entry.name = key.value().ReadText(layout::kValueName);
      entry.functionLibrary = key.value().ReadText(layout::kValueFunctionLibrary);
      entry.ours = IsOwnDeviceKey(key.value());
    }
    // The count rises for every own key, but only the first is kept: with three matches
    // ownKeyCount ends at 3 and ownKeyName is the first one's.
    if (entry.ours && ++inspection.ownKeyCount == 1) {
      inspection.ownKeyName = entry.keyName;
      // Moved out so that the key stays open after this callback returns; its texts were read
      // above, before the move.
      own = std::move(key.value());
    }
    inspection.deviceKeys.push_back(std::move(entry));
    return SubKeyStep::Next;
  });
  IgnoreResult(walked, "a client's listing ends where the enumeration does, however it ends");
  if (!own.IsOpen()) return inspection;
  // ownKeyName is set whenever `own` is open. The result goes into its own field, and `own` keeps
  // its read access, so a refused write still lets the values be read below.
  inspection.ownKeyWriteOpen =
      parent.value().OpenSubKey(*inspection.ownKeyName, variant.view, KeyAccess::Write).result();
  const bool api0404 = variant.api == ApiVersion::V0404;
  const auto inspect = [&](const ExpectedValue& expected) {
    if (!expected.api0404Only || api0404) inspection.values.push_back(Inspect(own, expected));
  };
  for (const ExpectedValue& expected : kValuesBeforePins) inspect(expected);
  // Pin values are inspected as numbers for every API version.
  for (const layout::PinValue& pin : layout::kPinValues) inspect({pin.name, ValueKind::Number, false});
  for (const ExpectedValue& expected : kValuesAfterPins) inspect(expected);
  return inspection;
}

}  // namespace vorn
