#pragma once
// Helpers for the tests that run against Wine's real registry and files.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/kernel_handle_win32.h"
#include "store/registry.h"
#include "store/registry_win32.h"

namespace vorn::testing {

// The flag of a view as the 64-bit test build reaches it.
inline REGSAM Win32ViewFlag(RegView view) { return view == RegView::Native64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

// Deletes HKEY_LOCAL_MACHINE\path and everything below it in `view`, if it exists.
inline HKEY AsHkey(const RegKey& key) { return reinterpret_cast<HKEY>(key.Raw()); }

inline void DeleteTree(RegView view, const std::string& path) {
  Win32Registry registry;
  const RegExpected<RegKey> key = OpenLocalMachineKey(registry, path, view);
  if (key.ok()) RegDeleteTreeA(AsHkey(key.value()), nullptr);
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), Win32ViewFlag(view), 0);
}

struct RawValue {
  std::string name;
  DWORD type;
  std::vector<BYTE> data;
  bool operator==(const RawValue& other) const {
    return name == other.name && type == other.type && data == other.data;
  }
};

// Every value of HKEY_LOCAL_MACHINE\path in `view`, in the registry's order, as stored.
inline std::vector<RawValue> ReadAllValues(RegView view, const std::string& path) {
  std::vector<RawValue> values;
  Win32Registry registry;
  const RegExpected<RegKey> opened = OpenLocalMachineKey(registry, path, view);
  if (!opened.ok()) return values;
  const RegKey& key = opened.value();
  for (DWORD index = 0;; ++index) {
    char name[16384];
    DWORD nameSize = sizeof name;
    BYTE data[65536];
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    if (RegEnumValueA(AsHkey(key), index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    values.push_back(RawValue{std::string(name, nameSize), type, std::vector<BYTE>(data, data + dataSize)});
  }
  return values;
}

// The directory of the running test executable, without a trailing backslash.
inline std::string ExecutableDirectory() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text(path, length < MAX_PATH ? length : 0);
  return text.substr(0, text.find_last_of('\\'));
}

// Keeps a file of the Windows directory as it was: saved now, put back (or
// removed when it did not exist) at the end of the scope.
class PreservedFile {
 public:
  explicit PreservedFile(std::string path) : path_(std::move(path)) {
    existed_ = ReadWhole(path_, &content_);
    DeleteFileA(path_.c_str());
  }
  ~PreservedFile() {
    DeleteFileA(path_.c_str());
    if (existed_) WriteWhole(path_, content_);
  }
  PreservedFile(const PreservedFile&) = delete;
  PreservedFile& operator=(const PreservedFile&) = delete;

  static bool ReadWhole(const std::string& path, std::string* content) {
    const UniqueFileHandle file(
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid()) return false;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) content->append(buffer, read);
    return true;
  }
  static void WriteWhole(const std::string& path, const std::string& content) {
    const UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file.IsValid()) WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  }

 private:
  std::string path_;
  bool existed_ = false;
  std::string content_;
};

}  // namespace vorn::testing
