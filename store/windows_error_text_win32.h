#pragma once
// Windows' own text for a status code, as a person reads it.

#include <string>

#include "store/write_failures.h"

namespace vorn {

// "Access is denied." for 5; "Windows error N" when the system has no text.
std::string WindowsErrorText(long code);

// One line for a failure with Windows' reason, e.g.
// "\"IPAddress\" of the API 04.04 registration (32-bit view): Access is denied. (Windows error 5)".
std::string DescribeFailureWithReason(const WriteFailure& failure);

}  // namespace vorn
