/*
 * Keeps each INI file as nested lists of names and texts, held in a map under its upper-cased
 * resolved path. WriteString logs the call and then stores through Seed, which creates a missing
 * file, section or key on the way. Reads run from ReadString through Get and GetSection to
 * FindFile, and a miss at any level becomes an empty string only in ReadString. Searches within a
 * file ignore letter case, so an entry keeps the spelling and position of its first write.
 */
#include "tests/support/memory_settings_files.h"

#include <algorithm>
#include <cctype>

namespace vorn::testing {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The sizes must be compared first, because std::equal reads as many characters from b as a
  // holds. The casts keep toupper defined for characters above 127.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  return upper;
}

// Finds the entry named `name` in a vector of (name, content) pairs.
template <typename Entries>
auto FindNamed(Entries& entries, std::string_view name) {
  // Gives end() when nothing matches. The iterator points into the caller's own container, which
  // lets Seed change the entry through it.
  return std::find_if(entries.begin(), entries.end(),
                      [name](const auto& entry) { return EqualNoCase(entry.first, name); });
}

}  // namespace

std::string MemoryProfileFiles::Resolve(std::string_view file) const {
  // One separator or colon is enough to keep the name as given, so a relative path with a
  // backslash is not expanded. With the default directory, "a.ini" becomes "C:\windows\a.ini".
  if (file.find_first_of("\\/:") != std::string_view::npos) return std::string(file);
  return system_.WindowsDirectory() + "\\" + std::string(file);
}

const MemoryProfileFiles::File* MemoryProfileFiles::FindFile(std::string_view file) const {
  const auto found = files_.find(Upper(Resolve(file)));
  return found == files_.end() ? nullptr : &found->second;
}

std::string MemoryProfileFiles::ReadString(std::string_view section, std::string_view key, std::string_view path,
                                           std::size_t capacity) {
  // Without this return, capacity - 1 would wrap to the largest size and the whole text would come
  // back.
  if (capacity == 0) return std::string();
  std::string text = Get(path, section, key).value_or(std::string());
  // One character is reserved for the terminating zero: a capacity of 4 cuts "12345" to "123".
  if (text.size() > capacity - 1) text.resize(capacity - 1);
  return text;
}

WindowsStatus MemoryProfileFiles::WriteString(std::string_view section, std::string_view key, std::string_view text,
                                              std::string_view file) {
  writes_.push_back(Write{Resolve(file), std::string(section), std::string(key), std::string(text)});
  Seed(file, section, key, text);
  return kWindowsSuccess;
}

void MemoryProfileFiles::Seed(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view text) {
  File& entries = files_[Upper(Resolve(file))];
  auto sectionEntry = FindNamed(entries, section);
  if (sectionEntry == entries.end()) {
    entries.emplace_back(std::string(section), Section());
    // Adding an element may move the vector's storage, so the iterator is taken afresh after the
    // insertion.
    sectionEntry = std::prev(entries.end());
  }
  Section& keys = sectionEntry->second;
  const auto keyEntry = FindNamed(keys, key);
  if (keyEntry == keys.end()) {
    keys.emplace_back(std::string(key), std::string(text));
  } else {
    keyEntry->second = std::string(text);
  }
}

bool MemoryProfileFiles::FileExists(std::string_view file) const { return FindFile(file) != nullptr; }

std::optional<MemoryProfileFiles::Section> MemoryProfileFiles::GetSection(std::string_view file,
                                                                          std::string_view section) const {
  const File* entries = FindFile(file);
  if (entries == nullptr) return std::nullopt;
  const auto found = FindNamed(*entries, section);
  if (found == entries->end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> MemoryProfileFiles::Get(std::string_view file, std::string_view section,
                                                   std::string_view key) const {
  const std::optional<Section> keys = GetSection(file, section);
  if (!keys) return std::nullopt;
  const auto found = FindNamed(*keys, key);
  if (found == keys->end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> MemoryProfileFiles::Sections(std::string_view file) const {
  std::vector<std::string> names;
  if (const File* entries = FindFile(file)) {
    for (const auto& entry : *entries) names.push_back(entry.first);
  }
  return names;
}

}  // namespace vorn::testing
