/*
 * Reads single settings-file entries through the Windows profile functions and puts them back
 * later. ReadEntry records an entry's text together with whether its file and section existed, and
 * RestoreEntries uses those two flags to decide what it may remove. Each lookup asks the profile
 * functions again, so a step sees the file as the step before left it. A failed write or deletion
 * becomes a line in the caller's list and does not stop the rest.
 */
#include "installer/settings_entries_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/windows_error_text_win32.h"
#include "base/windows_status_win32.h"

namespace vorn::installer {
namespace {

bool FileExists(const std::string& file) { return ::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A double-zero-terminated list as the profile functions return it, whole.
template <class Read>
std::vector<std::string> ProfileList(Read read) {
  // A truncated list comes back with length capacity - 2, so 4094 from a buffer of 4096 means
  // another try with 16384. Growth ends at 1 << 24 characters, where whatever fitted is taken.
  for (DWORD capacity = 4096;; capacity *= 4) {
    std::vector<char> buffer(capacity);
    const DWORD length = read(buffer.data(), capacity);
    if (length + 2 >= capacity && capacity < (1u << 24)) continue;
    std::vector<std::string> items;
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
    // The first matching line wins. Its text may be empty: "key=" gives an empty string, which is
    // not the nullopt of an absent key.
    if (equals != std::string::npos && SameName(line.substr(0, equals), key)) return line.substr(equals + 1);
  }
  return std::nullopt;
}

void RestoreEntry(const EntryState& state, std::vector<std::string>& problems) {
  if (EntryText(state.file, state.section, state.key) == state.text) return;
  // A null text deletes the key, which is how an entry that was absent before goes away again.
  if (!::WritePrivateProfileStringA(state.section.c_str(), state.key.c_str(),
                                    state.text ? state.text->c_str() : nullptr, state.file.c_str())) {
    problems.push_back(
        Failed("cannot restore [" + state.section + "] " + state.key + " in " + state.file, LastWindowsStatus()));
  }
}

}  // namespace

// sectionExisted implies fileExisted, and a set text implies both.
EntryState ReadEntry(const EntryPlace& place) {
  EntryState entry;
  entry.file = place.file;
  entry.section = place.section;
  entry.key = place.key;
  entry.fileExisted = FileExists(place.file);
  entry.sectionExisted = entry.fileExisted && HasSection(place.file, place.section);
  if (entry.sectionExisted) entry.text = EntryText(place.file, place.section, place.key);
  return entry;
}

void RestoreEntries(const std::vector<EntryState>& entries, std::vector<std::string>& problems) {
  for (const EntryState& entry : entries) RestoreEntry(entry, problems);
  // Sections wait until the entries have been handled, since several entries may share one. A
  // section with a line left in it stays; once one is removed, a repeat finds it missing and is
  // skipped.
  for (const EntryState& entry : entries) {
    if (entry.sectionExisted || !FileExists(entry.file) || !HasSection(entry.file, entry.section) ||
        !SectionLines(entry.file, entry.section).empty()) {
      continue;
    }
    // A null key deletes the whole section with its header.
    if (!::WritePrivateProfileStringA(entry.section.c_str(), nullptr, nullptr, entry.file.c_str())) {
      problems.push_back(Failed("cannot remove [" + entry.section + "] from " + entry.file, LastWindowsStatus()));
    }
  }
  // Files come last, because a section still in one keeps it from being deleted.
  for (const EntryState& entry : entries) {
    if (entry.fileExisted || !FileExists(entry.file) || !SectionNames(entry.file).empty()) continue;
    // The profile functions may still hold the file: let them write it out
    // first. Should that fail, the deletion below says so.
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, entry.file.c_str());
    if (!::DeleteFileA(entry.file.c_str())) {
      problems.push_back(Failed("cannot delete " + entry.file, LastWindowsStatus()));
    }
  }
}

}  // namespace vorn::installer
