#pragma once
// The command line as the installer gives it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Splits a raw command line by the Windows rules (double quotes group words,
// backslashes before a quote escape it); argument 0, the program, is included.
std::vector<std::string> SplitArguments(std::string_view commandLine);

enum class Mode { Dialog, Delete, Create };

// The first non-empty argument after argument 0 that is not a flag (a flag
// starts with "-" or "/"); "delete" and "create" in any letter case select
// their mode, anything else (or no such argument) the dialog.
Mode ModeFromArguments(const std::vector<std::string>& arguments);

// Quiet mode: the raw command line ends in exactly " /m".
bool IsQuietCommandLine(std::string_view commandLine);

// An installer runs the program ("create", "delete" or quiet mode): nothing
// may then wait for a person, not even to report a failure.
bool IsInstallerRun(std::string_view commandLine);

}  // namespace vorn
