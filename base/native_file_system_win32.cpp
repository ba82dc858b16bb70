#include "base/native_file_system_win32.h"

#include <windows.h>

namespace vorn {

NativeFileSystemScope::NativeFileSystemScope(bool wanted) {
  // Fails (and must then not be reverted) in a process without WOW64.
  if (wanted) disabled_ = ::Wow64DisableWow64FsRedirection(&previous_) != FALSE;
}

NativeFileSystemScope::~NativeFileSystemScope() {
  // Redirection must be back before anything else loads a library on this thread.
  if (disabled_) ::Wow64RevertWow64FsRedirection(previous_);
}

}  // namespace vorn
