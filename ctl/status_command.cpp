// vornctl status: the registrations, what is wrong with them, and optionally
// the probe.

#include "ctl/commands.h"
#include "ctl/json_output.h"
#include "ctl/status_json.h"
#include "ctl/status_text.h"
#include "discovery/address_list.h"

namespace vorn::ctl {
namespace {

ProbeReport ProbeRegistered(CtlServices& services) {
  ProbeReport report;
  const ProbeTargetChoice target = ChooseProbeTarget(std::nullopt, std::nullopt, services.registeredTarget);
  if (!target.Chosen()) {
    report.problem = target.problem;
    return report;
  }
  report.target = FormatIPv4(*target.address) + ":" + std::to_string(*target.port);
  if (services.probe == nullptr) {
    report.problem = "connection attempts are not available in this build";
    return report;
  }
  report.outcome = services.probe->Probe(*target.address, *target.port, kDefaultProbeBound);
  return report;
}

}  // namespace

int RunStatus(const StatusOptions& options, CtlServices& services, std::ostream& out, std::ostream& err) {
  if (services.status == nullptr) {
    return ReportNotAvailable(err, "status", "it does not read the registrations yet");
  }
  StatusReport report = services.status->Gather();
  if (options.probe) report.probe = ProbeRegistered(services);
  out << (options.json ? DumpJson(StatusJson(report)) : RenderStatusText(report)) << std::flush;
  return StatusExitStatus(report.findings);
}

}  // namespace vorn::ctl
