// Keeps Wine's desktop process alive for a whole test run. Wine ends its
// desktop when no program is attached to it; every later program then starts
// a new one and pays about a second for it. This program stays attached with
// one hidden window (it never takes focus or input) until the wineserver ends.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HWND anchor =
      ::CreateWindowExA(0, "STATIC", "desktop keeper", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!anchor) return 1;
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
  return 0;
}
