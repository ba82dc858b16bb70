#include "base/system_libraries_win32.h"

#include "base/ignore_result.h"
#include "base/windows_status_win32.h"

namespace vorn {
namespace {

// Looked up rather than imported: Windows 7 has these only with KB2533623,
// and an import it lacks would stop the program from starting at all.
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

SetDefaultDllDirectoriesFunction FindSetDefaultDllDirectories() {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
}

// The system folder's path with `name` appended.
std::wstring InSystemFolder(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\" + name;
}

}  // namespace

bool RestrictDllSearchToSystem32() {
  if (const SetDefaultDllDirectoriesFunction setDirectories = FindSetDefaultDllDirectories()) {
    return setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
  }
  IgnoreResult(::SetDllDirectoryW(L""), "the caller hears of the older search through the result already");
  return false;
}

SystemLibrary SystemLibrary::Load(const wchar_t* name) {
  SystemLibrary library;
  library.module_.Reset(::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!library.Loaded() && LastWindowsStatus() == WindowsStatus(ERROR_INVALID_PARAMETER)) {
    // A Windows without the search flags: the system folder's file by its full path.
    const std::wstring path = InSystemFolder(name);
    if (!path.empty()) library.module_.Reset(::LoadLibraryExW(path.c_str(), nullptr, 0));
  }
  library.error_ = library.Loaded() ? kWindowsSuccess : LastWindowsStatus();
  return library;
}

std::wstring SystemLibrary::FileName() const {
  if (!Loaded()) return {};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(module_.Get(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace vorn
