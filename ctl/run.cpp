#include "ctl/run.h"

#include <exception>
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
    // Each command's options pick its RunCommand overload.
    return std::visit([&](const auto& options) { return RunCommand(options, services, out, err); }, parsed.command);
  } catch (const std::exception& e) {
    err << "vornctl: " << services.text.AnsiToOutput(e.what()) << std::endl;
    return kExitProblem;
  }
}

}  // namespace vorn::ctl
