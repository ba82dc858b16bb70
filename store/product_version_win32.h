#pragma once
// Version resources through version.dll, which is not one of the libraries
// Windows keeps loaded from System32 itself (KnownDLLs): it is loaded from
// the system folder explicitly, never imported by name.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/system_libraries_win32.h"
#include "store/product_version.h"

namespace vorn {

class Win32FileVersions final : public FileVersions {
 public:
  Win32FileVersions();
  // Nothing when version.dll could not be loaded.
  std::optional<FileVersionInfo> Read(const std::string& path, RegView view) override;

  // The version.dll in use (its full path); empty when none could be loaded.
  std::wstring LibraryFile() const { return library_.FileName(); }

 private:
  using SizeFunction = DWORD(WINAPI*)(LPCSTR, LPDWORD);
  using InfoFunction = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
  using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

  bool QueryEntry(std::vector<std::uint8_t>& block, const char* entry, const char** data, UINT* length) const;

  SystemLibrary library_;
  SizeFunction infoSize_ = nullptr;
  InfoFunction info_ = nullptr;
  QueryFunction query_ = nullptr;
};

}  // namespace vorn
