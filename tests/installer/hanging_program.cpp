// A program that never ends, for the package's bounded wait: it says where it
// was started (the package starts its programs in their own folder) and that
// it waits, on standard output (the package logs it), and sleeps.
#include <windows.h>

#include <cstdio>

int main() {
  char folder[MAX_PATH] = "";
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  std::printf("hanging_program: started in %s, waiting for ever\n", folder);
  std::fflush(stdout);
  ::Sleep(INFINITE);
  return 0;
}
