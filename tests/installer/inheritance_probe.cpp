// Tells whether a handle of its parent's reached it: the handle's value is
// its argument. Exit status 0 when the value names no handle here, 3 when it
// does; 2 for a wrong call, 4 when standard output cannot be written (the
// package's pipe must still reach it).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto value = static_cast<std::uintptr_t>(std::strtoull(argv[1], nullptr, 10));
  DWORD flags = 0;
  const bool inherited = ::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE;
  if (std::printf("inheritance_probe: handle %s %s\n", argv[1], inherited ? "inherited" : "not inherited") < 0 ||
      std::fflush(stdout) != 0) {
    return 4;
  }
  return inherited ? 3 : 0;
}
