#pragma once
// Reading a registration as a J2534 client and a support technician see it,
// without changing anything and with read rights only (a standard user's): every device key below the variant's parent,
// which of them carry the system's identity, and the values of the first of
// those (the one the finder and the removal take) with their stored kinds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/registration_variant.h"
#include "store/registry.h"

namespace vorn {

// One sub-key of a parent, as a client listing pass-thru devices reads it.
struct DeviceKeyEntry {
  std::string keyName;
  // How opening it for reading ended; when it failed, nothing below is known.
  RegResult openResult;
  bool ours = false;  // "Name" and "Vendor" hold the system's identity
  std::optional<std::string> vendor;
  std::optional<std::string> name;
  std::optional<std::string> functionLibrary;

  bool Opened() const { return openResult.ok(); }
};

enum class ValueKind { Text, Number };

enum class ValueState {
  Present,    // stored as its kind
  Missing,    // no such value, or it cannot be read
  WrongKind,  // stored, but not as its kind (e.g. a number as REG_SZ)
};

// One value of the own device key. `text` and `number` hold what it reads as
// its kind when it is present.
struct InspectedValue {
  const char* name;
  ValueKind kind;
  ValueState state = ValueState::Missing;
  std::uint32_t storedType = 0;  // the registry type it is stored as, when stored
  std::string text;
  std::uint32_t number = 0;
};

struct RegistrationInspection {
  const RegistrationVariant* variant = nullptr;
  // How opening the parent for reading ended: kRegFileNotFound when it is
  // missing, another failure when it exists but cannot be read.
  RegResult parentResult;
  std::vector<DeviceKeyEntry> deviceKeys;  // in enumeration order
  // The first key that is ours; no value when there is none.
  std::optional<std::string> ownKeyName;
  // How many keys are ours: the removal takes only the first.
  int ownKeyCount = 0;
  // Opening the own key for writing, as a save would, ended so (the key is
  // closed again at once; nothing is written).
  RegResult ownKeyWriteOpen;
  // The values the dialog shows and the driver needs, of the own key; empty
  // when there is none. API 04.04 has the address and port besides.
  std::vector<InspectedValue> values;

  bool ParentFound() const { return parentResult.ok(); }

  // The value of that name, when it was inspected.
  const InspectedValue* Value(const char* name) const;
  // Its text or number, when it was inspected and is stored as its kind.
  std::optional<std::string> PresentText(const char* name) const;
  std::optional<std::uint32_t> PresentNumber(const char* name) const;
};

RegistrationInspection InspectRegistration(Registry& registry, const RegistrationVariant& variant);

// Registry types that hold text (REG_SZ, REG_EXPAND_SZ); anything else is
// not text to a client.
bool IsTextType(std::uint32_t type);
// A registry type as regedit names it: "REG_SZ", "REG_DWORD", ..., or "type N".
std::string RegistryTypeName(std::uint32_t type);

}  // namespace vorn
