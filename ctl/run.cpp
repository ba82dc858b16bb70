#include "ctl/run.h"

#include <exception>
#include <type_traits>
#include <variant>

#include "ctl/command_line.h"
#include "ctl/exit_status.h"

namespace vorn::ctl {

int RunCtl(const std::vector<std::string>& arguments, std::string_view version, CtlServices& services,
           std::ostream& out, std::ostream& err) {
  const ParsedCommandLine parsed = ParseCtlCommandLine(arguments, version);
  switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::Print:
      out << parsed.text << std::flush;
      return kExitOk;
    case ParsedCommandLine::Outcome::UsageError:
      // It may repeat an argument, which is outside text too.
      err << services.text.AnsiToOutput(parsed.text) << std::endl;
      return kExitUsage;
    case ParsedCommandLine::Outcome::Run:
      break;
  }
  // An escaping exception would end the process through abort(), whose status
  // 3 means "no administrator rights" to a script.
  try {
    return std::visit(
        [&](const auto& options) {
          using Options = std::decay_t<decltype(options)>;
          if constexpr (std::is_same_v<Options, StatusOptions>) {
            return RunStatus(options, services, out, err);
          } else if constexpr (std::is_same_v<Options, DetectOptions>) {
            return RunDetect(options, services, out, err);
          } else if constexpr (std::is_same_v<Options, SetOptions>) {
            return RunSet(options, services, out, err);
          } else if constexpr (std::is_same_v<Options, ProbeOptions>) {
            return RunProbe(options, services, out, err);
          } else {
            static_assert(std::is_same_v<Options, RepairOptions>, "every command runs");
            return RunRepair(options, services, out, err);
          }
        },
        parsed.command);
  } catch (const std::exception& e) {
    err << "vornctl: " << services.text.AnsiToOutput(e.what()) << std::endl;
    return kExitProblem;
  }
}

}  // namespace vorn::ctl
