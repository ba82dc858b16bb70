/*
 * Takes a snapshot of registry keys and settings-file entries, puts the machine back to it later,
 * and turns the snapshot into text and back. TakeSnapshot stops at the first registry key it
 * cannot read. Restore compares what is there now with the snapshot, writes the differences, and
 * collects a line for a failure instead of stopping. Its order matters: owned keys, then parents
 * from the longest path, then entries, then the sections and files left empty. The registry
 * helpers return Windows status codes, which their callers turn into messages.
 */
#include "installer/machine_state_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "base/own_registry_keys_win32.h"
#include "store/registration_maintenance.h"
#include "store/registry_layout.h"
#include "store/registry_win32.h"

namespace vorn::installer {
namespace {

bool SameName(const std::string& a, const std::string& b) { return ::_stricmp(a.c_str(), b.c_str()) == 0; }

std::string ViewName(REGSAM view) { return view == KEY_WOW64_64KEY ? "64-bit view" : "32-bit view"; }

std::string Describe(const KeyPlace& place) { return "HKLM\\" + place.path + " (" + ViewName(place.view) + ")"; }

std::string Failed(const std::string& what, LSTATUS status) {
  return what + ": Windows error " + std::to_string(status);
}

// Opens HKLM\path in `view`; the status when it cannot.
LSTATUS OpenKey(REGSAM view, const std::string& path, REGSAM access, UniqueRegistryKey& key) {
  // The view flag travels with the access rights, because Windows chooses the 32-bit or the 64-bit
  // half of the registry by it.
  return ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access | view, key.Put());
}

LSTATUS SubKeyNames(HKEY key, std::vector<std::string>& names) {
  names.clear();
  for (DWORD index = 0;; ++index) {
    char name[256];
    // Set again on each turn: the call takes the buffer's size from it and overwrites it with the
    // name's length, so a longer name after a short one would otherwise not fit.
    DWORD length = sizeof name;
    const LSTATUS status = ::RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    names.emplace_back(name, length);
  }
}

// Asks for the longest name and data first, then enumerates with buffers of those sizes. After a
// failure the list may be partly filled, and callers must not use it.
LSTATUS Values(HKEY key, std::vector<StoredValue>& values) {
  values.clear();
  DWORD nameCapacity = 0;
  DWORD dataCapacity = 0;
  LSTATUS status = ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nameCapacity,
                                      &dataCapacity, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  std::vector<char> name(nameCapacity + 1);
  for (DWORD index = 0;; ++index) {
    StoredValue value;
    // At least one byte, so that data() is not null when all of the key's values are empty; with a
    // null buffer the call would leave the data out.
    value.data.resize(std::max<DWORD>(dataCapacity, 1));
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataLength = static_cast<DWORD>(value.data.size());
    status =
        ::RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &value.type, value.data.data(), &dataLength);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    // A value that grew while it was read: the snapshot would not be exact.
    if (status != ERROR_SUCCESS) return status;
    value.name.assign(name.data(), nameLength);
    // Cut back from the shared capacity to the bytes this value has, on which the later comparison
    // and the text form rely.
    value.data.resize(dataLength);
    values.push_back(std::move(value));
  }
}

// Deletes HKLM\path in `view` with every key below it. A link among them is
// deleted itself; what it points to stays.
LSTATUS DeleteTree(REGSAM view, const std::string& path) {
  UniqueRegistryKey key;
  // Without REG_OPTION_OPEN_LINK the open would follow a registry link, and the loop below would
  // then delete the keys of its target.
  LSTATUS status = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | view, key.Put());
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  std::vector<std::string> names;
  // All names are collected before the first deletion, since deleting while enumerating shifts the
  // indexes and would skip keys.
  status = SubKeyNames(key.Get(), names);
  if (status != ERROR_SUCCESS) return status;
  // Closed before the deletion below, because Windows only marks a key as deleted while a handle
  // to it is open.
  key.Reset();
  for (const std::string& name : names) {
    // Children go first, as a key that still has sub-keys cannot be deleted by itself. The first
    // failure ends the work, with the keys before it already gone.
    status = DeleteTree(view, path + "\\" + name);
    if (status != ERROR_SUCCESS) return status;
  }
  return vorn::DeleteKeyNotFollowingLinks(HKEY_LOCAL_MACHINE, path.c_str(), view);
}

// ---- Settings files ----

bool FileExists(const std::string& file) { return ::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A double-zero-terminated list as the profile functions return it, whole.
template <class Read>
std::vector<std::string> ProfileList(Read read) {
  for (DWORD capacity = 4096;; capacity *= 4) {
    std::vector<char> buffer(capacity);
    const DWORD length = read(buffer.data(), capacity);
    // The profile functions answer a too small list buffer with its size less two, so 4094 from a
    // 4096-byte buffer means the list may be cut off, and it is read again with 16384. The
    // fourfold steps reach 1 << 24 exactly; there the result is taken as it is and the loop ends.
    if (length + 2 >= capacity && capacity < (1u << 24)) continue;
    std::vector<std::string> items;
    // Each item ends with one zero and the list with a second, so an empty item marks the end.
    for (const char* item = buffer.data(); item < buffer.data() + length && *item != '\0';
         item += std::strlen(item) + 1) {
      items.emplace_back(item);
    }
    return items;
  }
}

std::vector<std::string> SectionNames(const std::string& file) {
  return ProfileList(
      [&](char* buffer, DWORD capacity) { return ::GetPrivateProfileSectionNamesA(buffer, capacity, file.c_str()); });
}

// The section's lines "key=text" as stored (the profile string reader would
// take quotes off a quoted text).
std::vector<std::string> SectionLines(const std::string& file, const std::string& section) {
  return ProfileList([&](char* buffer, DWORD capacity) {
    return ::GetPrivateProfileSectionA(section.c_str(), buffer, capacity, file.c_str());
  });
}

bool HasSection(const std::string& file, const std::string& section) {
  const std::vector<std::string> names = SectionNames(file);
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return SameName(name, section); });
}

std::optional<std::string> EntryText(const std::string& file, const std::string& section, const std::string& key) {
  for (const std::string& line : SectionLines(file, section)) {
    const std::size_t equals = line.find('=');
    // The line is cut at its first equals sign, so "Path=a=b" gives the text "a=b". Lines without
    // one are passed over, and of two lines with the same key the first counts.
    if (equals != std::string::npos && SameName(line.substr(0, equals), key)) return line.substr(equals + 1);
  }
  return std::nullopt;
}

// ---- Restoring ----

void RestoreOwnedKey(const KeyState& state, std::vector<std::string>& problems) {
  const KeyPlace place{state.view, state.path};
  UniqueRegistryKey key;
  LSTATUS status = OpenKey(state.view, state.path, KEY_READ, key);
  if (!state.existed) {
    if (status == ERROR_FILE_NOT_FOUND) return;
    // A key that could not be opened for another reason also comes here: DeleteTree opens it again
    // in its own way, and its status is the one reported.
    status = DeleteTree(state.view, state.path);
    if (status != ERROR_SUCCESS) problems.push_back(Failed("cannot delete " + Describe(place), status));
    return;
  }
  std::vector<StoredValue> current;
  if (status == ERROR_SUCCESS) status = Values(key.Get(), current);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    problems.push_back(Failed("cannot read " + Describe(place), status));
    return;
  }
  std::vector<const StoredValue*> toSet;
  for (const StoredValue& value : state.values) {
    const auto now = std::find_if(current.begin(), current.end(),
                                  [&](const StoredValue& c) { return SameName(c.name, value.name); });
    // A value is written again when it is gone or when its type or data differ; names that differ
    // only in case count as the same value.
    if (now == current.end() || now->type != value.type || now->data != value.data) toSet.push_back(&value);
  }
  std::vector<std::string> toDelete;
  for (const StoredValue& value : current) {
    if (std::none_of(state.values.begin(), state.values.end(),
                     [&](const StoredValue& s) { return SameName(s.name, value.name); })) {
      toDelete.push_back(value.name);
    }
  }
  // There is nothing to do only when the key is there: a missing key that had no values still has
  // to be created again.
  if (key.IsValid() && toSet.empty() && toDelete.empty()) return;
  status = vorn::CreateOwnKey(HKEY_LOCAL_MACHINE, state.path.c_str(), KEY_SET_VALUE | KEY_QUERY_VALUE | state.view,
                              key.Put());
  if (status != ERROR_SUCCESS) {
    problems.push_back(Failed("cannot open " + Describe(place) + " for writing", status));
    return;
  }
  for (const std::string& name : toDelete) {
    status = ::RegDeleteValueA(key.Get(), name.c_str());
    if (status != ERROR_SUCCESS)
      problems.push_back(Failed("cannot delete \"" + name + "\" of " + Describe(place), status));
  }
  for (const StoredValue* value : toSet) {
    status = ::RegSetValueExA(key.Get(), value->name.c_str(), 0, value->type, value->data.data(),
                              static_cast<DWORD>(value->data.size()));
    if (status != ERROR_SUCCESS)
      problems.push_back(Failed("cannot write \"" + value->name + "\" of " + Describe(place), status));
  }
}

void RestoreParent(const KeyState& state, std::vector<std::string>& problems) {
  const KeyPlace place{state.view, state.path};
  UniqueRegistryKey key;
  LSTATUS status = OpenKey(state.view, state.path, KEY_READ, key);
  if (status == ERROR_FILE_NOT_FOUND) return;
  std::vector<std::string> names;
  if (status == ERROR_SUCCESS) status = SubKeyNames(key.Get(), names);
  if (status != ERROR_SUCCESS) {
    problems.push_back(Failed("cannot read " + Describe(place), status));
    return;
  }
  for (const std::string& name : names) {
    const bool wasThere = std::any_of(state.subKeys.begin(), state.subKeys.end(),
                                      [&](const std::string& before) { return SameName(before, name); });
    // A key goes only when it was not in the snapshot and also passes the identity rule. Keys that
    // others added in the meantime fail the second test and stay.
    if (wasThere || !IsOwnSubKey(key.Get(), name)) continue;
    status = DeleteTree(state.view, state.path + "\\" + name);
    if (status != ERROR_SUCCESS)
      problems.push_back(Failed("cannot delete " + Describe({state.view, state.path + "\\" + name}), status));
  }
  if (state.existed) return;
  DWORD subKeys = 0;
  DWORD values = 0;
  // Counted after the deletions above, so that the sub-keys just removed no longer hold the parent
  // back.
  status = ::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                              nullptr, nullptr, nullptr);
  key.Reset();
  // Someone else's keys or values arrived meanwhile: the key is theirs too now.
  if (status != ERROR_SUCCESS || subKeys != 0 || values != 0) return;
  status = vorn::DeleteKeyNotFollowingLinks(HKEY_LOCAL_MACHINE, state.path.c_str(), state.view);
  if (status != ERROR_SUCCESS) problems.push_back(Failed("cannot delete " + Describe(place), status));
}

void RestoreEntry(const EntryState& state, std::vector<std::string>& problems) {
  // Both sides are optional, so absent equals absent but differs from an empty text. An unchanged
  // entry is not written, which leaves the file alone.
  if (EntryText(state.file, state.section, state.key) == state.text) return;
  // A null text makes the profile function delete the key, which is how an entry that was absent
  // before goes away again.
  if (!::WritePrivateProfileStringA(state.section.c_str(), state.key.c_str(),
                                    state.text ? state.text->c_str() : nullptr, state.file.c_str())) {
    problems.push_back(Failed("cannot restore [" + state.section + "] " + state.key + " in " + state.file,
                              static_cast<LSTATUS>(::GetLastError())));
  }
}

// What the entries alone brought: a section, a file, each left empty.
void RemoveWhatEntriesBrought(const std::vector<EntryState>& entries, std::vector<std::string>& problems) {
  // Sections go in a first pass and files in a second, because a file counts as empty only once
  // its last section is gone.
  for (const EntryState& entry : entries) {
    if (entry.sectionExisted || !FileExists(entry.file) || !HasSection(entry.file, entry.section) ||
        !SectionLines(entry.file, entry.section).empty()) {
      continue;
    }
    // A null key name deletes the whole section with its lines, which is why the test above
    // requires that none are left.
    if (!::WritePrivateProfileStringA(entry.section.c_str(), nullptr, nullptr, entry.file.c_str())) {
      problems.push_back(
          Failed("cannot remove [" + entry.section + "] from " + entry.file, static_cast<LSTATUS>(::GetLastError())));
    }
  }
  for (const EntryState& entry : entries) {
    // Several entries may name one file; once the first of them has deleted it, the existence test
    // skips the others.
    if (entry.fileExisted || !FileExists(entry.file) || !SectionNames(entry.file).empty()) continue;
    // The profile functions may still hold the file: let them write it out first.
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, entry.file.c_str());
    if (!::DeleteFileA(entry.file.c_str())) {
      problems.push_back(Failed("cannot delete " + entry.file, static_cast<LSTATUS>(::GetLastError())));
    }
  }
}

// ---- Text form ----

std::string Hex(const void* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text = "x";
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned byte = static_cast<const unsigned char*>(bytes)[i];
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}
std::string Hex(const std::string& text) { return Hex(text.data(), text.size()); }

std::optional<std::vector<std::uint8_t>> Unhex(const std::string& text) {
  if (text.empty() || text[0] != 'x' || text.size() % 2 != 1) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 1; i < text.size(); i += 2) {
    unsigned byte = 0;
    if (std::sscanf(text.c_str() + i, "%2x", &byte) != 1) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return bytes;
}
std::optional<std::string> UnhexText(const std::string& text) {
  const auto bytes = Unhex(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::string Flag(bool on) { return on ? "1" : "0"; }

KeyState NewKey(REGSAM view, const std::string& path, bool owned) {
  KeyState key;
  key.view = view;
  key.path = path;
  // A key that is not owned is a parent here: Restore hands it to RestoreParent, which uses its
  // sub-key names and not its values.
  key.owned = owned;
  return key;
}
EntryState NewEntry(const std::string& file, const std::string& section, const std::string& key) {
  EntryState entry;
  entry.file = file;
  entry.section = section;
  entry.key = key;
  return entry;
}

}  // namespace

bool IsOwnSubKey(HKEY parent, const std::string& name) {
  if (SameName(name, layout::kDeviceKeyName)) return true;
  HKEY opened = nullptr;
  // A key that cannot be opened counts as not the package's own, so RestoreParent leaves it where
  // it is.
  if (::RegOpenKeyExA(parent, name.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
  // The programs' own identity rule, over the registry binding that owns the key now.
  Win32Registry registry;
  // The registry object is declared before the RegKey built on it, so it is still alive when that
  // temporary is destroyed at the end of this statement.
  return IsOwnDeviceKey(RegKey(registry, reinterpret_cast<RawKey>(opened)));
}

std::optional<MachineState> TakeSnapshot(const MachinePlaces& places, std::string& problem) {
  MachineState state;
  // Opens the key for reading and takes what `read` reads; a missing key is
  // recorded as missing.
  const auto capture = [&](KeyState& key, auto read) {
    UniqueRegistryKey open;
    LSTATUS status = OpenKey(key.view, key.path, KEY_READ, open);
    // Every failed open leaves existed false, but only a missing key passes the test below.
    // Others, such as access denied, end the snapshot; recorded as absent, such a key would be
    // deleted by Restore.
    key.existed = status == ERROR_SUCCESS;
    if (key.existed) status = read(open.Get());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return true;
    problem = Failed("cannot read " + Describe({key.view, key.path}), status);
    return false;
  };
  const auto addOwned = [&](const KeyPlace& place) {
    for (const KeyState& known : state.keys) {
      // A key can be listed in ownedKeys and also be found below a parent; it is recorded once.
      if (known.owned && known.view == place.view && SameName(known.path, place.path)) return true;
    }
    KeyState key = NewKey(place.view, place.path, true);
    if (!capture(key, [&](HKEY open) { return Values(open, key.values); })) return false;
    state.keys.push_back(std::move(key));
    return true;
  };
  for (const KeyPlace& place : places.parents) {
    KeyState parent = NewKey(place.view, place.path, false);
    std::vector<std::string> own;
    const bool read = capture(parent, [&](HKEY open) {
      const LSTATUS status = SubKeyNames(open, parent.subKeys);
      for (const std::string& name : parent.subKeys) {
        if (IsOwnSubKey(open, name)) own.push_back(name);
      }
      return status;
    });
    if (!read) return std::nullopt;
    // The package's own sub-keys are recorded with their values as well, because the parent keeps
    // only names and could not bring back a changed value.
    for (const std::string& name : own) {
      if (!addOwned({place.view, place.path + "\\" + name})) return std::nullopt;
    }
    state.keys.push_back(std::move(parent));
  }
  for (const KeyPlace& place : places.ownedKeys) {
    if (!addOwned(place)) return std::nullopt;
  }
  for (const EntryPlace& place : places.entries) {
    EntryState entry = NewEntry(place.file, place.section, place.key);
    entry.fileExisted = FileExists(place.file);
    // The facts are nested: no file means no section, and no section means no text. Restore uses
    // the two flags to decide whether a section or file left empty should go.
    entry.sectionExisted = entry.fileExisted && HasSection(place.file, place.section);
    if (entry.sectionExisted) entry.text = EntryText(place.file, place.section, place.key);
    state.entries.push_back(std::move(entry));
  }
  return state;
}

std::vector<std::string> Restore(const MachineState& state) {
  std::vector<std::string> problems;
  for (const KeyState& key : state.keys) {
    // Owned keys that were absent are deleted here, ahead of the parents, because a parent can go
    // only when nothing is left below it.
    if (key.owned) RestoreOwnedKey(key, problems);
  }
  // Parents deepest first, so that an emptied one can go before its own parent.
  std::vector<const KeyState*> parents;
  for (const KeyState& key : state.keys) {
    if (!key.owned) parents.push_back(&key);
  }
  // A sub-key's path is longer than its parent's, so sorting by length is enough: A\B with 3
  // characters comes before A with 1.
  std::stable_sort(parents.begin(), parents.end(),
                   [](const KeyState* a, const KeyState* b) { return a->path.size() > b->path.size(); });
  for (const KeyState* parent : parents) RestoreParent(*parent, problems);
  for (const EntryState& entry : state.entries) RestoreEntry(entry, problems);
  // This comes last, since a section or file shows as empty only after the added entries have been
  // taken out.
  RemoveWhatEntriesBrought(state.entries, problems);
  return problems;
}

// One record a line (';'), fields by spaces; every text as hex:
//   K view path owned existed   a key, followed by its
//   V name type data            values (owned keys) and
//   S name                      sub-key names (parents)
//   E file section key present text sectionExisted fileExisted
std::string Encode(const MachineState& state) {
  std::string text;
  for (const KeyState& key : state.keys) {
    // Decode picks its branch by the record's kind and field count together, so a field added here
    // must be added there too.
    text += "K " + std::string(key.view == KEY_WOW64_64KEY ? "64" : "32") + " " + Hex(key.path) + " " +
            Flag(key.owned) + " " + Flag(key.existed) + ";";
    for (const StoredValue& value : key.values) {
      text += "V " + Hex(value.name) + " " + std::to_string(value.type) + " " +
              Hex(value.data.data(), value.data.size()) + ";";
    }
    for (const std::string& name : key.subKeys) text += "S " + Hex(name) + ";";
  }
  for (const EntryState& entry : state.entries) {
    // The flag before the text tells an absent entry from an empty one, as both write "x" in the
    // text field.
    text += "E " + Hex(entry.file) + " " + Hex(entry.section) + " " + Hex(entry.key) + " " +
            Flag(entry.text.has_value()) + " " + Hex(entry.text.value_or("")) + " " + Flag(entry.sectionExisted) + " " +
            Flag(entry.fileExisted) + ";";
  }
  return text;
}

std::optional<MachineState> Decode(const std::string& text) {
  MachineState state;
  std::istringstream records(text);
  std::string record;
  auto flag = [](const std::string& field) -> std::optional<bool> {
    if (field == "0" || field == "1") return field == "1";
    return std::nullopt;
  };
  // Records are taken in order, and V and S records attach to the last key before them; without
  // one they fall through to the refusing branch at the end.
  while (std::getline(records, record, ';')) {
    std::istringstream in(record);
    std::vector<std::string> f;
    // Splitting at spaces is enough because Hex writes none, even for a path or text that holds
    // some.
    for (std::string field; in >> field;) f.push_back(field);
    if (f.empty()) continue;
    if (f[0] == "K" && f.size() == 5) {
      const auto path = UnhexText(f[2]);
      const auto owned = flag(f[3]);
      const auto existed = flag(f[4]);
      if (!path || !owned || !existed || (f[1] != "32" && f[1] != "64")) return std::nullopt;
      KeyState key = NewKey(f[1] == "64" ? REGSAM{KEY_WOW64_64KEY} : REGSAM{KEY_WOW64_32KEY}, *path, *owned);
      key.existed = *existed;
      state.keys.push_back(std::move(key));
    } else if (f[0] == "V" && f.size() == 4 && !state.keys.empty()) {
      const auto name = UnhexText(f[1]);
      const auto data = Unhex(f[3]);
      char* end = nullptr;
      const unsigned long type = std::strtoul(f[2].c_str(), &end, 10);
      if (!name || !data || *end != '\0') return std::nullopt;
      state.keys.back().values.push_back({*name, static_cast<DWORD>(type), *data});
    } else if (f[0] == "S" && f.size() == 2 && !state.keys.empty()) {
      const auto name = UnhexText(f[1]);
      if (!name) return std::nullopt;
      state.keys.back().subKeys.push_back(*name);
    } else if (f[0] == "E" && f.size() == 8) {
      const auto file = UnhexText(f[1]);
      const auto section = UnhexText(f[2]);
      const auto key = UnhexText(f[3]);
      const auto present = flag(f[4]);
      const auto entryText = UnhexText(f[5]);
      const auto sectionExisted = flag(f[6]);
      const auto fileExisted = flag(f[7]);
      if (!file || !section || !key || !present || !entryText || !sectionExisted || !fileExisted) {
        return std::nullopt;
      }
      EntryState entry = NewEntry(*file, *section, *key);
      if (*present) entry.text = *entryText;
      entry.sectionExisted = *sectionExisted;
      entry.fileExisted = *fileExisted;
      state.entries.push_back(std::move(entry));
    } else {
      return std::nullopt;
    }
  }
  return state;
}

}  // namespace vorn::installer
