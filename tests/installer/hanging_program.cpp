// A program that never ends, for the package's bounded wait: it says so on
// standard output (the package logs it) and sleeps.
#include <windows.h>

#include <cstdio>

int main() {
  std::puts("hanging_program: waiting for ever");
  std::fflush(stdout);
  ::Sleep(INFINITE);
  return 0;
}
