#pragma once
// vornctl's four commands over their services. Each writes its report to
// `out`, messages to `err`, and returns the exit status (ctl_exit_status.h).

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "ctl/command_line.h"
#include "ctl/services.h"

namespace vorn::ctl {

int RunStatus(const StatusOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);
int RunDetect(const DetectOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);
int RunSet(const SetOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);
int RunProbe(const ProbeOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);

// The address and port a probe tries: each one given on the command line,
// else the registered one. `problem` says why there is none.
struct ProbeTargetChoice {
  std::optional<std::uint32_t> address;  // network byte order
  std::optional<std::uint16_t> port;
  bool unavailable = false;  // the registered one was needed, and the build cannot read it
  std::string problem;
  bool Chosen() const { return address && port; }
};
ProbeTargetChoice ChooseProbeTarget(std::optional<std::uint32_t> address, std::optional<std::uint16_t> port,
                                    RegisteredTarget* registered);

// "vornctl COMMAND: not available in this build (WHY)" on `err`; kExitNotAvailable.
int ReportNotAvailable(std::ostream& err, std::string_view command, std::string_view why);

}  // namespace vorn::ctl
