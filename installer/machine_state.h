#pragma once
// What the package may change on the machine, taken before its first write so
// that a rollback or a removal can put it back: registry keys with every value
// as stored, and settings-file entries; and where to look for them. Portable:
// the Windows side reads and restores it (machine_state_win32.h), the text
// form carries it between the package's actions (machine_state_text.h).

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace vorn::installer {

// The registry view a key lives in (KEY_WOW64_32KEY or KEY_WOW64_64KEY).
enum class RegistryView : std::uint8_t { Bits32, Bits64 };

// What the package may do to a key of HKEY_LOCAL_MACHINE:
//  - Owned: it comes back whole, its values exactly, or its absence;
//  - Parent: it holds registrations; only the keys added below it that the
//    package owns (by the programs' identity rule) go again, and it goes itself
//    when it was not there and is left empty;
//  - Container: it holds the package's own keys beside others' keys, which are
//    never looked at; it goes only when it was not there and is left empty.
enum class KeyRole : std::uint8_t { Owned, Parent, Container };

struct StoredValue {
  std::string name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct KeyState {
  RegistryView view = RegistryView::Bits32;
  std::string path;
  KeyRole role = KeyRole::Owned;
  bool existed = false;
  std::vector<StoredValue> values;   // owned keys
  std::vector<std::string> subKeys;  // parents: the names that were there
};

// One key of a settings file (a full path), as its text stood or its absence;
// with whether its section and its file existed, so that what the entry alone
// brought goes with it.
struct EntryState {
  std::string file;
  std::string section;
  std::string key;
  std::optional<std::string> text;
  bool sectionExisted = false;
  bool fileExisted = false;
};

struct MachineState {
  std::vector<KeyState> keys;
  std::vector<EntryState> entries;
};

// Equal field for field (the text form's round trip keeps every one).
inline bool operator==(const StoredValue& a, const StoredValue& b) {
  return std::tie(a.name, a.type, a.data) == std::tie(b.name, b.type, b.data);
}
inline bool operator==(const KeyState& a, const KeyState& b) {
  return std::tie(a.view, a.path, a.role, a.existed, a.values, a.subKeys) ==
         std::tie(b.view, b.path, b.role, b.existed, b.values, b.subKeys);
}
inline bool operator==(const EntryState& a, const EntryState& b) {
  return std::tie(a.file, a.section, a.key, a.text, a.sectionExisted, a.fileExisted) ==
         std::tie(b.file, b.section, b.key, b.text, b.sectionExisted, b.fileExisted);
}
inline bool operator==(const MachineState& a, const MachineState& b) {
  return a.keys == b.keys && a.entries == b.entries;
}

// Where to look: keys by their role, and settings-file entries.
struct KeyPlace {
  RegistryView view = RegistryView::Bits32;
  std::string path;
};
struct EntryPlace {
  std::string file;
  std::string section;
  std::string key;
};
struct MachinePlaces {
  std::vector<KeyPlace> ownedKeys;
  std::vector<KeyPlace> parents;
  std::vector<KeyPlace> containers;
  std::vector<EntryPlace> entries;
};

// Registry paths, value names and settings file, section and key names compare
// without regard to case, as Windows compares them.
bool SameName(const std::string& a, const std::string& b);

// "HKLM\\path (32-bit view)", for a log line.
std::string Describe(RegistryView view, const std::string& path);

// A state read back from text, rebuilt over the places the package knows:
// every key and entry keeps the role and the place of its known
// counterpart, and the recorded values only. An owned key directly below a
// known parent is known (the registrations' own keys are found by identity).
// No value when the state names any other place, a place in another role, or
// one twice: the text came from outside (a hand-made record) and must not
// steer where the system account writes. `refused` then says which place.
std::optional<MachineState> OnlyKnownPlaces(const MachineState& state, const MachinePlaces& known,
                                            std::string& refused);

}  // namespace vorn::installer
