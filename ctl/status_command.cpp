/*
 * Adds `status` and prints its report. RunCommand gathers the report, adds the probe when asked,
 * recodes the registry text to UTF-8 and renders it as JSON or as text. The exit status follows
 * from the findings alone, so a connection attempt that fails is shown but does not change it.
 */
#include "ctl/status_command.h"

#include <CLI/CLI.hpp>

#include "ctl/json_output.h"
#include "ctl/probe_command.h"
#include "ctl/status_json.h"
#include "ctl/status_text.h"
#include "discovery/address_list.h"

namespace vorn::ctl {
namespace {

ProbeReport ProbeRegistered(CtlServices& services) {
  ProbeReport report;
  // Neither an address nor a port is passed, which leaves registeredTarget to supply them.
  const ProbeTargetChoice target = ChooseProbeTarget(std::nullopt, std::nullopt, services.registeredTarget);
  if (!target.Chosen()) {
    // Without a target no attempt is made: `problem` says why, and target and outcome stay empty.
    report.problem = target.problem;
    return report;
  }
  report.target = FormatIPv4(*target.address) + ":" + std::to_string(*target.port);
  report.outcome = services.probe.Probe(*target.address, *target.port, kDefaultProbeBound);
  return report;
}

}  // namespace

void AddStatusCommand(CLI::App& app, Chosen<StatusOptions> chosen) {
  // Shared for the same reason as in `set`: the flags are written during the parse, when this
  // function is long done.
  auto options = std::make_shared<StatusOptions>();
  CLI::App* command =
      app.add_subcommand("status", "Show the registrations, the address in ZIVORN.ini and what is wrong");
  command->add_flag("--json", options->json, "One JSON object instead of the text report");
  command->add_flag("--probe", options->probe, "Add a connection attempt to the registered address");
  command->callback([options, chosen] { chosen(*options); });
}

int RunCommand(const StatusOptions& options, CtlServices& services, std::ostream& out, std::ostream& /*err*/) {
  StatusReport report = services.status.Gather();
  if (options.probe) report.probe = ProbeRegistered(services);
  // Registry text is in the ANSI code page: JSON takes UTF-8, a console its own.
  if (options.json) {
    out << DumpJson(StatusJson(RecodedReport(report, [&](std::string_view t) { return services.text.AnsiToUtf8(t); })));
  } else {
    // The report escapes the UTF-8 text; the stream takes its code page.
    out << services.text.Utf8ToOutput(
        RenderStatusText(RecodedReport(report, [&](std::string_view t) { return services.text.AnsiToUtf8(t); })));
  }
  out.flush();
  return StatusExitStatus(report.findings);
}

}  // namespace vorn::ctl
