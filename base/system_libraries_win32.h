#pragma once
// Windows' own libraries come from the system folder alone. The loader's
// default search looks in the program's folder first, where anyone who can
// copy the signed program can put a library of the same name beside it.

#include <windows.h>

#include <string>

#include "base/unique_handle.h"
#include "base/windows_status.h"

namespace vorn {

// Makes System32 (SysWOW64 for a 32-bit program on 64-bit Windows) the only
// folder that later loads by bare name search. Run it first thing in each
// program and in each entry point of a library that others load. False when
// Windows lacks the call (Windows 7 without update KB2533623): then only the
// current directory is taken out of the search.
[[nodiscard]] bool RestrictDllSearchToSystem32();

struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle module) { ::FreeLibrary(module); }
};

// A library of Windows loaded from the system folder only, and its functions.
class SystemLibrary {
 public:
  // `name` is a bare file name such as L"version.dll".
  static SystemLibrary Load(const wchar_t* name);

  bool Loaded() const { return module_.IsValid(); }
  // Why the load failed; success when loaded.
  WindowsStatus Error() const { return error_; }
  // The function, or nullptr when the library or the function is missing.
  template <class Function>
  Function Find(const char* name) const {
    if (!Loaded()) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module_.Get(), name)));
  }
  // The full path of the file that was loaded; empty when none was.
  std::wstring FileName() const;

 private:
  UniqueHandle<ModuleTraits> module_;
  WindowsStatus error_;
};

}  // namespace vorn
