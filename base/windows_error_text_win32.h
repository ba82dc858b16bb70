#pragma once
// Windows' own text for a status code, as a person reads it.

#include <optional>
#include <string>

#include "base/windows_status.h"

namespace vorn {

// "Access is denied." for 5; nothing when the system has no text for the code.
std::optional<std::string> SystemErrorText(WindowsStatus status);
// The same, or "Windows error N" when the system has no text.
std::string WindowsErrorText(WindowsStatus status);
// Both, for a log: "Access is denied. (Windows error 5)", or "Windows error N".
std::string WindowsReason(WindowsStatus status);
// A line of a log: "what: " and the reason, e.g. "cannot delete X: Access is
// denied. (Windows error 5)".
std::string Failed(const std::string& what, WindowsStatus status);

}  // namespace vorn
