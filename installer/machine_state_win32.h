#pragma once
// What the package may change on the machine, taken before its first write so
// that a rollback or a removal can put it back: registry keys with every value
// as stored, and settings-file entries. It travels as text (an action's
// CustomActionData, a registry value), so that putting it back needs nothing
// but this DLL: under Wine the installed programs are gone when a rollback runs.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/kernel_handle_win32.h"

namespace vorn::installer {

using vorn::UniqueRegistryKey;

struct StoredValue {
  std::string name;
  DWORD type = 0;
  std::vector<std::uint8_t> data;
};

// A key of HKEY_LOCAL_MACHINE in one view. An owned key comes back whole: its
// values exactly, or its absence. Any other key is a parent: only the keys
// added below it that the package owns go again, and it goes itself when it
// was not there and is left empty.
struct KeyState {
  REGSAM view = 0;  // KEY_WOW64_32KEY or KEY_WOW64_64KEY
  std::string path;
  bool owned = false;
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

// Where to look: owned keys by path, parents whose own sub-keys (by the
// identity test below) are owned, and settings-file entries.
struct KeyPlace {
  REGSAM view;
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
  std::vector<EntryPlace> entries;
};

// Whether a sub-key of a parent belongs to the package: its name, or the
// identity values the programs recognise their key by.
bool IsOwnSubKey(HKEY key, const std::string& name);

// Reads every place. No value when one could not be read (a key that exists
// but cannot be read, a value that changed while it was read): a snapshot
// with a hole could not put the machine back.
std::optional<MachineState> TakeSnapshot(const MachinePlaces& places, std::string& problem);

// Puts everything back, writing only what differs. Returns one line per place
// that could not be restored (empty: all restored).
[[nodiscard]] std::vector<std::string> Restore(const MachineState& state);

// The text form (printable ASCII, no brackets or braces, so that an installer
// formatting it changes nothing) and back; no value for a malformed text.
std::string Encode(const MachineState& state);
std::optional<MachineState> Decode(const std::string& text);

}  // namespace vorn::installer
