#pragma once
// vornctl's command line (CLI11): help, version, and the commands, each
// added by its own file. Every option is checked here, so that a command
// starts only on a usable command line, and a bad one ends in one line
// naming the argument.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ctl/detect_command.h"
#include "ctl/probe_command.h"
#include "ctl/repair_command.h"
#include "ctl/set_command.h"
#include "ctl/status_command.h"

namespace vorn::ctl {

using CtlCommand = std::variant<StatusOptions, DetectOptions, SetOptions, ProbeOptions, RepairOptions>;

struct ParsedCommandLine {
  enum class Outcome {
    Run,         // `command` is set
    Print,       // help or version: `text` goes to standard output, exit 0
    UsageError,  // `text` is one line for standard error, exit 2
  };
  Outcome outcome = Outcome::UsageError;
  std::string text;
  CtlCommand command;
};

// `arguments` without the program name; `version` is what --version prints
// after the program name.
ParsedCommandLine ParseCtlCommandLine(const std::vector<std::string>& arguments, std::string_view version);

}  // namespace vorn::ctl
