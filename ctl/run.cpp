#include "ctl/run.h"

#include <exception>

#include "ctl/command_line.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"

namespace vorn::ctl {

int ReportNotAvailable(std::ostream& err, std::string_view command, std::string_view why) {
  err << "vornctl " << command << ": not available in this build (" << why << ")" << std::endl;
  return kExitNotAvailable;
}

int RunCtl(const std::vector<std::string>& arguments, std::string_view version, CtlServices& services,
           std::ostream& out, std::ostream& err) {
  const ParsedCommandLine parsed = ParseCtlCommandLine(arguments, version);
  switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::Print:
      out << parsed.text << std::flush;
      return kExitOk;
    case ParsedCommandLine::Outcome::UsageError:
      err << parsed.text << std::endl;
      return kExitUsage;
    case ParsedCommandLine::Outcome::Run:
      break;
  }
  // An escaping exception would end the process through abort(), whose status
  // 3 means "no administrator rights" to a script.
  try {
    if (const auto* status = std::get_if<StatusOptions>(&parsed.command)) return RunStatus(*status, services, out, err);
    if (const auto* detect = std::get_if<DetectOptions>(&parsed.command)) return RunDetect(*detect, services, out, err);
    if (const auto* set = std::get_if<SetOptions>(&parsed.command)) return RunSet(*set, services, out, err);
    return RunProbe(std::get<ProbeOptions>(parsed.command), services, out, err);
  } catch (const std::exception& e) {
    err << "vornctl: " << e.what() << std::endl;
    return kExitProblem;
  }
}

}  // namespace vorn::ctl
