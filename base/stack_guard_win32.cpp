// The stack protector's guard value and its failure handlers, for the shipped
// images, in place of libssp's. libssp fills the guard from the CryptoAPI in
// a constructor, which loads the cryptographic provider and what it imports
// before main runs: before the program can restrict where libraries come from
// (and, in a DLL, under the loader lock). The guard here is made from what the
// process has without loading anything, as Visual C++'s /GS cookie is where
// the loader does not set it: time, counters, ids and a stack address (ASLR).
//
// Built without the stack protector: the setup changes the guard that a
// protected caller would check on return.

#include <windows.h>

#include <cstdint>

extern "C" {

// GCC's protected functions compare against this.
void* __stack_chk_guard = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xBB40E64Eu));

// A check failed: the stack or a buffer was overrun. End at once, as Windows
// does for a /GS failure, without running anything of the damaged process.
[[noreturn]] void __stack_chk_fail() {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(STATUS_STACK_BUFFER_OVERRUN));
  for (;;) {
  }
}
[[noreturn]] void __stack_chk_fail_local() { __stack_chk_fail(); }
// The fortified string functions' failure.
[[noreturn]] void __chk_fail() { __stack_chk_fail(); }

}  // extern "C"

namespace {

__attribute__((constructor)) void SetUpStackGuard() {
  std::uint64_t guard = 0;
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  guard ^= (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  guard ^= static_cast<std::uint64_t>(counter.QuadPart) << 32 ^ static_cast<std::uint64_t>(counter.QuadPart);
  guard ^= static_cast<std::uint64_t>(::GetCurrentProcessId()) << 16;
  guard ^= static_cast<std::uint64_t>(::GetCurrentThreadId()) << 40;
  guard ^= ::GetTickCount64() << 24;
  guard ^= reinterpret_cast<std::uintptr_t>(&guard);
  // A zero byte first: a string copy that overruns stops short of the rest.
  guard &= ~static_cast<std::uint64_t>(0xFF);
  __stack_chk_guard = reinterpret_cast<void*>(static_cast<std::uintptr_t>(guard));
}

}  // namespace
