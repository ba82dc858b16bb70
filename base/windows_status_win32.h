#pragma once
// The calling thread's last Windows status, taken right after the call that
// set it.

#include <windows.h>

#include "base/windows_status.h"

namespace vorn {

inline WindowsStatus LastWindowsStatus() { return WindowsStatus(static_cast<long>(::GetLastError())); }

}  // namespace vorn
