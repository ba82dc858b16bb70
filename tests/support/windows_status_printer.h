#pragma once
// Test failure messages show a Windows status (a registry result among them)
// by its code.

#include <ostream>

#include "base/windows_status.h"

namespace vorn {

inline void PrintTo(WindowsStatus status, std::ostream* out) { *out << "WindowsStatus(" << status.code() << ")"; }

}  // namespace vorn
