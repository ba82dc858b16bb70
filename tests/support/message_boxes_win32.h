#pragma once
// Finding the message box a program under test shows, from another process.

#include <windows.h>

#include <string>

namespace vorn::testing {

// A visible message box (class #32770) of process `processId`, over `owner`
// when one is given; waits up to `milliseconds` for it to appear.
inline HWND WaitForMessageBoxOf(DWORD processId, HWND owner, DWORD milliseconds) {
  struct Search {
    DWORD processId;
    HWND owner;
    HWND found;
  };
  for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
    Search search{processId, owner, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(parameter);
          DWORD process = 0;
          ::GetWindowThreadProcessId(window, &process);
          char className[16] = {};
          ::GetClassNameA(window, className, sizeof className);
          if (process != s.processId || std::string(className) != "#32770" || !::IsWindowVisible(window) ||
              (s.owner != nullptr && ::GetWindow(window, GW_OWNER) != s.owner)) {
            return TRUE;
          }
          s.found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    ::Sleep(50);
  }
  return nullptr;
}

}  // namespace vorn::testing
