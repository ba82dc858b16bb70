/*
 * Turns a machine state into a single string and back. Encode walks the keys, each with its values
 * and sub-key names, and then the entries. Decode cuts the text at semicolons, splits each record
 * at spaces and hands it to the reader for its kind, which checks the field count and every field
 * before it adds anything. Value and sub-key records carry no path: they belong to the last key
 * read, so the order of records is part of the format. One bad record makes the whole result empty
 * rather than partial.
 */
#include "installer/machine_state_text.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vorn::installer {
namespace {

// One record a line (';'), fields by one space; every text as hex ("x" and
// two lower-case digits a byte):
//   K view path role existed   a key (view 32 or 64; role 1 owned, 0 parent,
//                              2 container), followed by its
//   V name type data           values (owned keys) and
//   S name                     sub-key names (parents)
//   E file section key present text sectionExisted fileExisted
constexpr char kDigits[] = "0123456789abcdef";

// The leading x keeps an empty text from becoming an empty field, which the decoder refuses. The
// byte 0x4b gives "4b": shifted right by 4 it is 4, and its low four bits are 11, the digit b.
std::string Hex(const void* bytes, std::size_t size) {
  std::string text = "x";
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned byte = static_cast<const unsigned char*>(bytes)[i];
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}
std::string Hex(const std::string& text) { return Hex(text.data(), text.size()); }

std::string Flag(bool on) { return on ? "1" : "0"; }

// These codes are not the enum's numbers (Owned is 0 in the enum but 1 here), so reordering the
// enum leaves stored texts readable. ReadRole is the inverse and must change along with this.
const char* RoleCode(KeyRole role) {
  switch (role) {
    case KeyRole::Owned:
      return "1";
    case KeyRole::Parent:
      return "0";
    case KeyRole::Container:
      return "2";
  }
  return "?";
}

// Upper-case digits are refused, as Hex does not write them.
std::optional<unsigned> Digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Unhex(std::string_view text) {
  // The x and whole pairs of digits make the size odd: "x" is an empty text, "x41" is one byte,
  // and "x4" is refused. This also keeps text[i + 1] below in range.
  if (text.empty() || text[0] != 'x' || text.size() % 2 != 1) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 1; i < text.size(); i += 2) {
    const auto high = Digit(text[i]);
    const auto low = Digit(text[i + 1]);
    if (!high || !low) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
  }
  return bytes;
}
std::optional<std::string> UnhexText(std::string_view text) {
  const auto bytes = Unhex(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<bool> ReadFlag(std::string_view field) {
  if (field == "0" || field == "1") return field == "1";
  return std::nullopt;
}

std::optional<KeyRole> ReadRole(std::string_view field) {
  if (field == "1") return KeyRole::Owned;
  if (field == "0") return KeyRole::Parent;
  if (field == "2") return KeyRole::Container;
  return std::nullopt;
}

std::optional<RegistryView> ReadView(std::string_view field) {
  if (field == "32") return RegistryView::Bits32;
  if (field == "64") return RegistryView::Bits64;
  return std::nullopt;
}

// A decimal number as std::to_string writes a 32-bit one: digits only, no
// leading zero.
std::optional<std::uint32_t> ReadType(std::string_view field) {
  // Ten digits are enough for 4294967295, and even 9999999999 cannot overflow the 64-bit sum. "0"
  // passes but "07" does not, since to_string would not write it.
  if (field.empty() || field.size() > 10 || (field.size() > 1 && field[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// The fields of one record; none for an empty field (two spaces, a space at
// either end).
std::optional<std::vector<std::string_view>> Fields(std::string_view record) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t space = record.find(' ', start);
    // The fields are views into the decoded text and must not outlive it. When no space is left,
    // substr takes the rest; after a trailing space that rest is empty and the record is refused.
    const std::string_view field = record.substr(start, space == std::string_view::npos ? space : space - start);
    if (field.empty()) return std::nullopt;
    fields.push_back(field);
    if (space == std::string_view::npos) return fields;
    start = space + 1;
  }
}

bool ReadKeyRecord(const std::vector<std::string_view>& f, MachineState& state) {
  if (f.size() != 5) return false;
  const auto view = ReadView(f[1]);
  const auto path = UnhexText(f[2]);
  const auto role = ReadRole(f[3]);
  const auto existed = ReadFlag(f[4]);
  if (!view || !path || !role || !existed) return false;
  KeyState key;
  key.view = *view;
  key.path = *path;
  key.role = *role;
  key.existed = *existed;
  state.keys.push_back(std::move(key));
  return true;
}

bool ReadValueRecord(const std::vector<std::string_view>& f, MachineState& state) {
  // A value needs a key before it and must come ahead of that key's sub-key names, the order in
  // which Encode writes them.
  if (f.size() != 4 || state.keys.empty() || !state.keys.back().subKeys.empty()) return false;
  const auto name = UnhexText(f[1]);
  const auto type = ReadType(f[2]);
  const auto data = Unhex(f[3]);
  if (!name || !type || !data) return false;
  state.keys.back().values.push_back({*name, *type, *data});
  return true;
}

bool ReadSubKeyRecord(const std::vector<std::string_view>& f, MachineState& state) {
  if (f.size() != 2 || state.keys.empty()) return false;
  const auto name = UnhexText(f[1]);
  if (!name) return false;
  state.keys.back().subKeys.push_back(*name);
  return true;
}

bool ReadEntryRecord(const std::vector<std::string_view>& f, MachineState& state) {
  if (f.size() != 8) return false;
  const auto file = UnhexText(f[1]);
  const auto section = UnhexText(f[2]);
  const auto key = UnhexText(f[3]);
  const auto present = ReadFlag(f[4]);
  const auto text = UnhexText(f[5]);
  const auto sectionExisted = ReadFlag(f[6]);
  const auto fileExisted = ReadFlag(f[7]);
  if (!file || !section || !key || !present || !text || !sectionExisted || !fileExisted) return false;
  // An absent entry is written with an empty text.
  if (!*present && !text->empty()) return false;
  EntryState entry;
  entry.file = *file;
  entry.section = *section;
  entry.key = *key;
  // Absence and an empty text differ: present 0 leaves the text without a value, while present 1
  // with "x" gives an empty string.
  if (*present) entry.text = *text;
  entry.sectionExisted = *sectionExisted;
  entry.fileExisted = *fileExisted;
  state.entries.push_back(std::move(entry));
  return true;
}

}  // namespace

std::string Encode(const MachineState& state) {
  std::string text;
  for (const KeyState& key : state.keys) {
    text += std::string("K ") + (key.view == RegistryView::Bits64 ? "64" : "32") + " " + Hex(key.path) + " " +
            RoleCode(key.role) + " " + Flag(key.existed) + ";";
    for (const StoredValue& value : key.values) {
      text += "V " + Hex(value.name) + " " + std::to_string(value.type) + " " +
              Hex(value.data.data(), value.data.size()) + ";";
    }
    for (const std::string& name : key.subKeys) text += "S " + Hex(name) + ";";
  }
  for (const EntryState& entry : state.entries) {
    // An absent text still fills its field with "x", so an entry record has eight fields either
    // way.
    text += "E " + Hex(entry.file) + " " + Hex(entry.section) + " " + Hex(entry.key) + " " +
            Flag(entry.text.has_value()) + " " + Hex(entry.text.value_or("")) + " " + Flag(entry.sectionExisted) + " " +
            Flag(entry.fileExisted) + ";";
  }
  return text;
}

std::optional<MachineState> Decode(std::string_view text) {
  // An empty text decodes to an empty state, which is what Encode writes for one.
  MachineState state;
  // Keys come first, then entries, as Encode writes them.
  bool inEntries = false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find(';', start);
    // Every record ends with a semicolon, so a text cut off within its last record is refused.
    if (end == std::string_view::npos) return std::nullopt;
    const auto fields = Fields(text.substr(start, end - start));
    start = end + 1;
    if (!fields) return std::nullopt;
    const std::string_view kind = (*fields)[0];
    bool read = false;
    if (kind == "E") {
      // From here on, key, value and sub-key records match no branch below, so read stays false
      // and the text is refused.
      inEntries = true;
      read = ReadEntryRecord(*fields, state);
    } else if (!inEntries && kind == "K") {
      read = ReadKeyRecord(*fields, state);
    } else if (!inEntries && kind == "V") {
      read = ReadValueRecord(*fields, state);
    } else if (!inEntries && kind == "S") {
      read = ReadSubKeyRecord(*fields, state);
    }
    if (!read) return std::nullopt;
  }
  return state;
}

}  // namespace vorn::installer
