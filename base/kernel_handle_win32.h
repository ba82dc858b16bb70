#pragma once
// Owners of kernel handles: most calls give NULL for "no handle", the file
// calls INVALID_HANDLE_VALUE; and of a raw registry key, for code that works
// on advapi32 directly (the package's custom actions, the tests).

#include <windows.h>

#include "base/unique_handle.h"

namespace vorn {

struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::CloseHandle(handle); }
};
struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { ::CloseHandle(handle); }
};

// A process, thread, event or the like.
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
// What CreateFile gives.
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::RegCloseKey(handle); }
};
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;

// A started process's two handles.
struct OwnedProcess {
  UniqueKernelHandle process;
  UniqueKernelHandle thread;

  OwnedProcess() = default;
  explicit OwnedProcess(const PROCESS_INFORMATION& info) : process(info.hProcess), thread(info.hThread) {}
};

}  // namespace vorn
