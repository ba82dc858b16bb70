#pragma once
// Runs one of the package's programs without a window, tightly: it inherits
// only the writing end of the pipe that takes its standard output and
// standard error, starts in its own folder (or the system folder), and is
// ended when it runs longer than the command's wait.

#include <string>

#include "installer/action_log_win32.h"
#include "installer/program_command.h"

namespace vorn::installer {

enum class ProgramEnd { Succeeded, NotStarted, Failed, TimedOut, Unknown };

struct ProgramOutcome {
  ProgramEnd end = ProgramEnd::Unknown;
  // The exit status of a program that ended (Succeeded, Failed).
  unsigned long exitStatus = 0;
  // Why it did not succeed, e.g. "failed with exit status 1".
  std::string reason;
};

// Logs each line the program writes (prefixed with its name) and how it
// ended, the latter by `log`'s action and as a warning when `warnOnly`.
ProgramOutcome RunProgram(const ActionLog& log, const ProgramCommand& command, bool warnOnly);

}  // namespace vorn::installer
