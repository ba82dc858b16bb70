#pragma once
// A program the package runs, as its CustomActionData carries it: the
// longest wait in seconds, then the program's quoted path and its arguments,
// e.g. `120 "C:\Program Files\Zandor Instruments\VORN\VORNConfig.exe" create /m`.

#include <optional>
#include <string>
#include <string_view>

namespace vorn::installer {

// What the package waits for a program of its own (a test package may set less).
inline constexpr unsigned kProgramWaitSeconds = 120;

struct ProgramCommand {
  unsigned waitSeconds = kProgramWaitSeconds;
  std::string program;    // the full path, without quotes
  std::string arguments;  // as given after the path
};

// No value for a text of another form: no leading number of seconds (at most
// a day), or no quoted path.
std::optional<ProgramCommand> ReadProgramCommand(std::string_view data);

// The command line to start it with: the quoted path, then the arguments.
std::string CommandLine(const ProgramCommand& command);

// The folder that holds the program ("" for a bare name).
std::string ProgramFolder(const ProgramCommand& command);

// The program's file name.
std::string ProgramName(const ProgramCommand& command);

}  // namespace vorn::installer
