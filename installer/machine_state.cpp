/*
 * Rebuilds a recorded machine state so that its places come from a list of known ones and only its
 * contents from the record. Each key and entry is matched without regard to case, takes the known
 * spelling where there is one, and is compared with what has been rebuilt so far. The first
 * unknown or repeated place ends the work with no state and a description in refused. Nothing here
 * reads or writes the machine.
 */
#include "installer/machine_state.h"

#include <algorithm>
#include <cctype>

namespace vorn::installer {

bool SameName(const std::string& a, const std::string& b) {
  // The size test comes first because std::equal walks b for as many characters as a has. The
  // casts are needed because tolower is undefined for negative characters, which those above 127
  // are where char is signed.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Describe(RegistryView view, const std::string& path) {
  return "HKLM\\" + path + (view == RegistryView::Bits64 ? " (64-bit view)" : " (32-bit view)");
}

namespace {

// The known place of a recorded key, in its known role and spelling.
std::optional<KeyState> KnownKey(const KeyState& recorded, const MachinePlaces& known) {
  const auto find = [&](const std::vector<KeyPlace>& places, KeyRole role) -> std::optional<KeyState> {
    for (const KeyPlace& place : places) {
      if (place.view == recorded.view && SameName(place.path, recorded.path)) {
        KeyState key;
        key.view = place.view;
        key.path = place.path;
        key.role = role;
        return key;
      }
    }
    return std::nullopt;
  };
  // A path found in more than one list takes the role of the first: owned, then parent, then
  // container.
  if (auto key = find(known.ownedKeys, KeyRole::Owned)) return key;
  if (auto key = find(known.parents, KeyRole::Parent)) return key;
  if (auto key = find(known.containers, KeyRole::Container)) return key;
  // A registration's own key: one name directly below a known parent.
  if (recorded.role != KeyRole::Owned) return std::nullopt;
  for (const KeyPlace& parent : known.parents) {
    const std::size_t prefix = parent.path.size() + 1;
    if (parent.view != recorded.view || recorded.path.size() <= prefix || recorded.path[prefix - 1] != '\\' ||
        !SameName(recorded.path.substr(0, prefix - 1), parent.path)) {
      continue;
    }
    const std::string name = recorded.path.substr(prefix);
    if (name.find('\\') != std::string::npos) return std::nullopt;
    KeyState key;
    key.view = parent.view;
    key.path = parent.path + "\\" + name;
    key.role = KeyRole::Owned;
    return key;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MachineState> OnlyKnownPlaces(const MachineState& state, const MachinePlaces& known,
                                            std::string& refused) {
  MachineState rebuilt;
  for (const KeyState& recorded : state.keys) {
    std::optional<KeyState> key = KnownKey(recorded, known);
    // The rebuilt path is compared, so two spellings of one key that differ only in case count as
    // twice.
    const bool twice = key && std::any_of(rebuilt.keys.begin(), rebuilt.keys.end(), [&](const KeyState& k) {
                         return k.view == key->view && SameName(k.path, key->path);
                       });
    if (!key || twice) {
      refused = Describe(recorded.view, recorded.path) + (twice ? " twice" : " is no place of the package");
      return std::nullopt;
    }
    key->existed = recorded.existed;
    // Values and sub-key names are taken over only for the role that uses them; for other roles
    // they are dropped.
    if (key->role == KeyRole::Owned) key->values = recorded.values;
    if (key->role == KeyRole::Parent) key->subKeys = recorded.subKeys;
    rebuilt.keys.push_back(std::move(*key));
  }
  for (const EntryState& recorded : state.entries) {
    const auto place = std::find_if(known.entries.begin(), known.entries.end(), [&](const EntryPlace& p) {
      return SameName(p.file, recorded.file) && SameName(p.section, recorded.section) && SameName(p.key, recorded.key);
    });
    const bool twice =
        place != known.entries.end() &&
        std::any_of(rebuilt.entries.begin(), rebuilt.entries.end(), [&](const EntryState& e) {
          return SameName(e.file, place->file) && SameName(e.section, place->section) && SameName(e.key, place->key);
        });
    if (place == known.entries.end() || twice) {
      refused = "[" + recorded.section + "] " + recorded.key + " in " + recorded.file +
                (twice ? " twice" : " is no place of the package");
      return std::nullopt;
    }
    // The copy brings the text and the existence flags along; its three names are then overwritten
    // with the known ones.
    EntryState entry = recorded;
    entry.file = place->file;
    entry.section = place->section;
    entry.key = place->key;
    rebuilt.entries.push_back(std::move(entry));
  }
  return rebuilt;
}

}  // namespace vorn::installer
