#pragma once
// vornctl's command line (CLI11): the commands, their options, help and
// version. Every option is checked here, so that a command starts only on a
// usable command line, and a bad one ends in one line naming the argument.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ctl/set_arguments.h"
#include "discovery/listening_window.h"
#include "discovery/tcp_probe.h"

namespace vorn::ctl {

struct StatusOptions {
  bool json = false;
  bool probe = false;
};

struct DetectOptions {
  int quietSeconds = kDetectQuietSeconds;
  bool json = false;
};

struct SetOptions {
  RequestedChanges changes;
  bool dryRun = false;
};

struct ProbeOptions {
  std::chrono::milliseconds bound = kDefaultProbeBound;
  // In place of the registered address and port.
  std::optional<std::uint32_t> address;  // network byte order
  std::optional<std::uint16_t> port;
};

using CtlCommand = std::variant<StatusOptions, DetectOptions, SetOptions, ProbeOptions>;

// Bounds of the numeric options.
inline constexpr int kMaxQuietSeconds = static_cast<int>(kListeningCeiling.count());
inline constexpr int kMinProbeMilliseconds = 1;
inline constexpr int kMaxProbeMilliseconds = 60000;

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
