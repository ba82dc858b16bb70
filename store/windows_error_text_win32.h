#pragma once
// Windows' own text for a status code, as a person reads it.

#include <string>

namespace vorn {

// "Access is denied." for 5; "Windows error N" when the system has no text.
std::string WindowsErrorText(long code);

}  // namespace vorn
