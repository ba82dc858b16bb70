/*
 * Records chosen keys under HKEY_LOCAL_MACHINE in a list of states and later brings the registry
 * back to that list. Owned keys are kept with their values, parents with the names of their
 * sub-keys, and containers by whether they existed. Restoring handles the owned keys first and
 * then the parents and containers, because a holder the package brought can go once it is empty.
 * Reading stops at the first place that fails, while restoring notes the problem and goes on with
 * the next key.
 */
#include "installer/registry_state_win32.h"

#include <algorithm>

#include "base/kernel_handle_win32.h"
#include "base/own_registry_keys_win32.h"
#include "base/windows_error_text_win32.h"
#include "base/windows_status.h"
#include "store/registration_maintenance.h"
#include "store/registry_layout.h"
#include "store/registry_win32.h"

namespace vorn::installer {
namespace {

// Opens HKLM\path in `view`; the status when it cannot.
WindowsStatus OpenKey(RegistryView view, const std::string& path, REGSAM access, UniqueRegistryKey& key) {
  return WindowsStatus(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access | ViewFlag(view), key.Put()));
}

// The names of the key's sub-keys, by the registry binding's walk.
WindowsStatus SubKeyNames(HKEY key, std::vector<std::string>& names) {
  names.clear();
  Win32Registry registry;
  const RegResult walked = EnumSubKeys(registry, reinterpret_cast<RawKey>(key), [&](const std::string& name) {
    names.push_back(name);
    return SubKeyStep::Next;
  });
  // The callback never stops the walk, so running out of items is its normal end and becomes
  // success; another result is passed on as it is.
  return walked == kRegNoMoreItems ? kWindowsSuccess : walked;
}

WindowsStatus Values(HKEY key, std::vector<StoredValue>& values) {
  values.clear();
  DWORD nameCapacity = 0;
  DWORD dataCapacity = 0;
  WindowsStatus status{::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          &nameCapacity, &dataCapacity, nullptr, nullptr)};
  if (!status.ok()) return status;
  // The reported longest name does not count the terminating null: a name of 10 characters needs
  // 11.
  std::vector<char> name(nameCapacity + 1);
  for (DWORD index = 0;; ++index) {
    StoredValue value;
    // At least one byte, so the call gets a real buffer even when every value in the key is empty.
    value.data.resize(std::max<DWORD>(dataCapacity, 1));
    // Both lengths are set anew each round, because the call replaces them with the sizes it used.
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataLength = static_cast<DWORD>(value.data.size());
    DWORD type = 0;
    status = WindowsStatus(
        ::RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type, value.data.data(), &dataLength));
    if (status == kRegNoMoreItems) return kWindowsSuccess;
    // A value that grew while it was read: the snapshot would not be exact.
    if (!status.ok()) return status;
    value.name.assign(name.data(), nameLength);
    value.type = type;
    // Cut to the size read, or the spare bytes would be compared and written back as data: with a
    // largest value of 260 bytes, a DWORD shrinks from 260 to 4.
    value.data.resize(dataLength);
    values.push_back(std::move(value));
  }
}

// Deletes HKLM\path in `view` with every key below it. A link among them is
// deleted itself; what it points to stays.
WindowsStatus DeleteTree(RegistryView view, const std::string& path) {
  UniqueRegistryKey key;
  WindowsStatus status{
      ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | ViewFlag(view), key.Put())};
  // A key that is already gone counts as deleted.
  if (status == kRegFileNotFound) return kWindowsSuccess;
  if (!status.ok()) return status;
  // The names are collected before anything is deleted, since deleting during the walk would shift
  // the indexes and skip keys.
  std::vector<std::string> names;
  status = SubKeyNames(key.Get(), names);
  if (!status.ok()) return status;
  // Windows keeps a deleted key until its last handle is closed, so this one is closed before the
  // deletes.
  key.Reset();
  // Sub-keys go first, because a key that still has some cannot be deleted. The first failure ends
  // the walk and leaves this key in place.
  for (const std::string& name : names) {
    status = DeleteTree(view, path + "\\" + name);
    if (!status.ok()) return status;
  }
  return vorn::DeleteKeyNotFollowingLinks(HKEY_LOCAL_MACHINE, path.c_str(), ViewFlag(view));
}

void RestoreOwnedKey(const KeyState& state, std::vector<std::string>& problems) {
  const std::string place = Describe(state.view, state.path);
  UniqueRegistryKey key;
  WindowsStatus status = OpenKey(state.view, state.path, KEY_READ, key);
  if (!state.existed) {
    if (status == kRegFileNotFound) return;
    // Also tried when the key exists but could not be opened for reading; the problem reported is
    // then that of the delete.
    status = DeleteTree(state.view, state.path);
    if (!status.ok()) problems.push_back(Failed("cannot delete " + place, status));
    return;
  }
  std::vector<StoredValue> current;
  if (status.ok()) status = Values(key.Get(), current);
  // A missing key is no error here: `current` stays empty, so every saved value is written to the
  // key made below.
  if (!status.ok() && status != kRegFileNotFound) {
    problems.push_back(Failed("cannot read " + place, status));
    return;
  }
  // With A=1 and B=2 saved and A=1, B=3 and C=4 found, B is set, C is deleted and A is not
  // touched.
  std::vector<const StoredValue*> toSet;
  for (const StoredValue& value : state.values) {
    const auto now = std::find_if(current.begin(), current.end(),
                                  [&](const StoredValue& c) { return SameName(c.name, value.name); });
    if (now == current.end() || !(*now == value)) toSet.push_back(&value);
  }
  std::vector<std::string> toDelete;
  for (const StoredValue& value : current) {
    if (std::none_of(state.values.begin(), state.values.end(),
                     [&](const StoredValue& s) { return SameName(s.name, value.name); })) {
      toDelete.push_back(value.name);
    }
  }
  // The handle test matters for a saved key without values: if it is missing now, both lists are
  // empty, yet it still has to be created.
  if (key.IsValid() && toSet.empty() && toDelete.empty()) return;
  status = vorn::CreateOwnKey(HKEY_LOCAL_MACHINE, state.path.c_str(),
                              KEY_SET_VALUE | KEY_QUERY_VALUE | ViewFlag(state.view), key.Put());
  if (!status.ok()) {
    problems.push_back(Failed("cannot open " + place + " for writing", status));
    return;
  }
  for (const std::string& name : toDelete) {
    status = WindowsStatus(::RegDeleteValueA(key.Get(), name.c_str()));
    if (!status.ok()) problems.push_back(Failed("cannot delete \"" + name + "\" of " + place, status));
  }
  for (const StoredValue* value : toSet) {
    status = WindowsStatus(::RegSetValueExA(key.Get(), value->name.c_str(), 0, value->type, value->data.data(),
                                            static_cast<DWORD>(value->data.size())));
    if (!status.ok()) problems.push_back(Failed("cannot write \"" + value->name + "\" of " + place, status));
  }
}

// A parent loses the own keys added below it; a parent or container that the
// package brought goes when nothing is left in it.
void RestoreHolder(const KeyState& state, std::vector<std::string>& problems) {
  const std::string place = Describe(state.view, state.path);
  UniqueRegistryKey key;
  WindowsStatus status = OpenKey(state.view, state.path, KEY_READ, key);
  if (status == kRegFileNotFound) return;
  if (!status.ok()) {
    problems.push_back(Failed("cannot read " + place, status));
    return;
  }
  if (state.role == KeyRole::Parent) {
    std::vector<std::string> names;
    status = SubKeyNames(key.Get(), names);
    if (!status.ok()) {
      problems.push_back(Failed("cannot read " + place, status));
      return;
    }
    for (const std::string& name : names) {
      const bool wasThere = std::any_of(state.subKeys.begin(), state.subKeys.end(),
                                        [&](const std::string& before) { return SameName(before, name); });
      // Sub-keys that are new but not ours stay. With A saved and A, B and C found, where B alone
      // is ours, only B is deleted.
      if (wasThere || !IsOwnSubKey(key.Get(), name)) continue;
      status = DeleteTree(state.view, state.path + "\\" + name);
      if (!status.ok())
        problems.push_back(Failed("cannot delete " + Describe(state.view, state.path + "\\" + name), status));
    }
  }
  // A holder that was there before stays, even when it is empty now.
  if (state.existed) return;
  DWORD subKeys = 0;
  DWORD values = 0;
  // Counted after the deletes above, so own keys removed there no longer keep the holder alive.
  status = WindowsStatus(::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr));
  key.Reset();
  // Someone else's keys or values arrived meanwhile: the key is theirs too now.
  if (!status.ok() || subKeys != 0 || values != 0) return;
  status = vorn::DeleteKeyNotFollowingLinks(HKEY_LOCAL_MACHINE, state.path.c_str(), ViewFlag(state.view));
  if (!status.ok()) problems.push_back(Failed("cannot delete " + place, status));
}

KeyState NewKey(const KeyPlace& place, KeyRole role) {
  KeyState key;
  key.view = place.view;
  key.path = place.path;
  key.role = role;
  return key;
}

}  // namespace

// The view is named explicitly, so the same key is reached whether the calling process is 32-bit
// or 64-bit.
REGSAM ViewFlag(RegistryView view) { return view == RegistryView::Bits64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

// The device key's name is enough by itself; another sub-key is opened and judged by its contents.
// One that cannot be opened counts as not ours, so it is neither recorded as owned nor deleted on
// restore.
bool IsOwnSubKey(HKEY parent, const std::string& name) {
  if (SameName(name, layout::kDeviceKeyName)) return true;
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(parent, name.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
  // The programs' own identity rule, over the registry binding that owns the key now.
  Win32Registry registry;
  return IsOwnDeviceKey(RegKey(registry, reinterpret_cast<RawKey>(opened)));
}

// After a failure `keys` may already hold the places read so far, so the list is usable only when
// this returns true.
bool ReadKeys(const MachinePlaces& places, std::vector<KeyState>& keys, std::string& problem) {
  // Opens the key for reading and takes what `read` reads; a missing key is
  // recorded as missing.
  const auto capture = [&](KeyState& key, auto read) {
    UniqueRegistryKey open;
    WindowsStatus status = OpenKey(key.view, key.path, KEY_READ, open);
    key.existed = status.ok();
    if (key.existed) status = read(open.Get());
    if (status.ok() || status == kRegFileNotFound) return true;
    problem = Failed("cannot read " + Describe(key.view, key.path), status);
    return false;
  };
  const auto addOwned = [&](const KeyPlace& place) {
    // An own key found below a parent may also be listed among `ownedKeys`; the first record is
    // kept. The view is part of the comparison, since the same path in the two views can be two
    // keys.
    for (const KeyState& known : keys) {
      if (known.role == KeyRole::Owned && known.view == place.view && SameName(known.path, place.path)) return true;
    }
    KeyState key = NewKey(place, KeyRole::Owned);
    if (!capture(key, [&](HKEY open) { return Values(open, key.values); })) return false;
    keys.push_back(std::move(key));
    return true;
  };
  for (const KeyPlace& place : places.parents) {
    KeyState parent = NewKey(place, KeyRole::Parent);
    std::vector<std::string> own;
    const bool read = capture(parent, [&](HKEY open) {
      const WindowsStatus status = SubKeyNames(open, parent.subKeys);
      // Own keys are picked out while the parent is open, as the test opens each one relative to
      // it. If the listing failed, the returned status makes `capture` fail and `own` is not used.
      for (const std::string& name : parent.subKeys) {
        if (IsOwnSubKey(open, name)) own.push_back(name);
      }
      return status;
    });
    if (!read) return false;
    for (const std::string& name : own) {
      if (!addOwned({place.view, place.path + "\\" + name})) return false;
    }
    keys.push_back(std::move(parent));
  }
  for (const KeyPlace& place : places.containers) {
    KeyState container = NewKey(place, KeyRole::Container);
    // Whether a container exists is all that is recorded, so there is nothing to read from it.
    if (!capture(container, [](HKEY) { return kWindowsSuccess; })) return false;
    keys.push_back(std::move(container));
  }
  for (const KeyPlace& place : places.ownedKeys) {
    if (!addOwned(place)) return false;
  }
  return true;
}

void RestoreKeys(const std::vector<KeyState>& keys, std::vector<std::string>& problems) {
  for (const KeyState& key : keys) {
    if (key.role == KeyRole::Owned) RestoreOwnedKey(key, problems);
  }
  std::vector<const KeyState*> holders;
  for (const KeyState& key : keys) {
    if (key.role != KeyRole::Owned) holders.push_back(&key);
  }
  // A path below another is longer, so inner holders come first: `SOFTWARE\A\B` (12 characters) is
  // removed before the sub-keys of `SOFTWARE\A` (10) are counted. In the other order the outer key
  // would still hold the inner one and stay.
  std::stable_sort(holders.begin(), holders.end(),
                   [](const KeyState* a, const KeyState* b) { return a->path.size() > b->path.size(); });
  for (const KeyState* holder : holders) RestoreHolder(*holder, problems);
}

}  // namespace vorn::installer
