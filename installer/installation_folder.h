#pragma once
// Whether the registrations can hold an install folder, decided before the
// package writes anything: each path they and the package write must fit in
// MAX_PATH, and the folder in the driver settings files' PresentPath. (That
// the folder survives the ANSI code page is the Windows side's to check.)

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::installer {

// Windows' MAX_PATH less its terminating zero.
inline constexpr std::size_t kLongestPath = 259;

// The reason the folder (without a trailing backslash) cannot be used, or
// nothing.
std::optional<std::string> InstallationDirectoryProblem(std::string_view directory);

}  // namespace vorn::installer
