/*
 * Registers the probe command and runs it. The parsed texts become ProbeOptions in the callback;
 * RunCommand then fills what was not given from the registration, asks the probe service for one
 * attempt and reports it. Without a complete target no attempt is made. Messages and progress go
 * to `err`, the result to `out`.
 */
#include "ctl/probe_command.h"

#include <CLI/CLI.hpp>

#include "ctl/address_option.h"
#include "ctl/exit_status.h"
#include "ctl/json_output.h"
#include "ctl/status_json.h"
#include "discovery/address_list.h"
#include "settings/dotted_ipv4.h"

namespace vorn::ctl {
namespace {

// The option values as CLI11 fills them, before they become ProbeOptions.
struct ProbeTexts {
  int milliseconds = static_cast<int>(kDefaultProbeBound.count());
  std::string address;
  int port = 0;
  bool json = false;
};

}  // namespace

void AddProbeCommand(CLI::App& app, Chosen<ProbeOptions> chosen) {
  // Shared with the callback, which runs during parsing, when this function has already returned.
  auto texts = std::make_shared<ProbeTexts>();
  CLI::App* command = app.add_subcommand("probe", "Try a TCP connection to the registered address and port");
  command->add_option("--timeout-ms", texts->milliseconds, "Bound of the attempt in milliseconds (1 to 60000)")
      ->check(CLI::Range(kMinProbeMilliseconds, kMaxProbeMilliseconds).description(""))
      ->type_name("MS")
      ->capture_default_str();
  // The option pointers are kept so that the callback can ask count() whether an option was given;
  // the defaults in ProbeTexts, an empty text and port 0, do not have to stand for that.
  const CLI::Option* address =
      command->add_option("--address", texts->address, "Try this dotted IPv4 address instead of the registered one")
          ->check(DottedIPv4Validator())
          ->type_name("ADDRESS");
  const CLI::Option* port =
      command->add_option("--port", texts->port, "Try this port (1 to 65535) instead of the registered one")
          ->check(CLI::Range(1, 65535).description(""))
          ->type_name("PORT");
  command->add_flag("--json", texts->json, "One JSON object instead of the result word");
  command->callback([texts, address, port, chosen] {
    ProbeOptions options;
    options.json = texts->json;
    options.bound = std::chrono::milliseconds(texts->milliseconds);
    // The validator has checked the text.
    if (address->count() > 0) options.address = ParseDottedIPv4(texts->address);
    // The range check has run, so the cast loses nothing.
    if (port->count() > 0) options.port = static_cast<std::uint16_t>(texts->port);
    chosen(options);
  });
}

ProbeTargetChoice ChooseProbeTarget(std::optional<std::uint32_t> address, std::optional<std::uint16_t> port,
                                    RegisteredTarget& registered) {
  ProbeTargetChoice choice{address, port, {}};
  // With both given the registration is not read, so the probe works without one.
  if (choice.Chosen()) return choice;
  const std::optional<RegisteredAddress> stored = registered.Read();
  if (!stored) {
    choice.problem = "no API 04.04 registration holds an address";
    return choice;
  }
  // Each half is checked only when it is needed: with --address given, a stored address that
  // cannot be parsed does not stop the probe.
  if (!choice.address) {
    if (!stored->address) {
      choice.problem = "IPAddress is not stored";
      return choice;
    }
    choice.address = ParseDottedIPv4(*stored->address);
    if (!choice.address) {
      choice.problem = "the registered IPAddress \"" + *stored->address + "\" is not a dotted IPv4 address";
      return choice;
    }
  }
  if (!choice.port) {
    // Checked before the narrowing below, where 70000 would turn into port 4464. A stored 0 is
    // reported as not a port, a missing value as not stored.
    if (!stored->port || *stored->port == 0 || *stored->port > 65535) {
      choice.problem = stored->port ? "the registered PortNum " + std::to_string(*stored->port) + " is not a port"
                                    : "PortNum is not stored";
      return choice;
    }
    choice.port = static_cast<std::uint16_t>(*stored->port);
  }
  return choice;
}

int RunCommand(const ProbeOptions& options, CtlServices& services, std::ostream& out, std::ostream& err) {
  const ProbeTargetChoice target = ChooseProbeTarget(options.address, options.port, services.registeredTarget);
  ProbeReport report;
  if (!target.Chosen()) {
    // The problem may quote registry text, which is in the ANSI code page.
    err << "vornctl probe: " << services.text.AnsiToOutput(target.problem) << std::endl;
    if (options.json) {
      // The problem is registry text: JSON takes it as UTF-8.
      report.problem = services.text.AnsiToUtf8(target.problem);
      nlohmann::ordered_json document = JsonDocument();
      // Copies the report's members in behind schemaVersion, at the same level.
      document.update(ProbeJson(report));
      out << DumpJson(document) << std::flush;
    }
    return kExitProblem;
  }
  report.target = FormatIPv4(*target.address) + ":" + std::to_string(*target.port);
  err << "probing " << report.target << " for up to " << options.bound.count() << " ms" << std::endl;
  report.outcome = services.probe.Probe(*target.address, *target.port, options.bound);
  if (options.json) {
    nlohmann::ordered_json document = JsonDocument();
    document.update(ProbeJson(report));
    out << DumpJson(document);
  } else {
    out << ProbeResultWord(report.outcome->result) << std::endl;
  }
  out.flush();
  // An unreachable device is a result too: it has been printed on `out` like a reachable one, and
  // the status tells a script the difference.
  return report.outcome->result == ProbeResult::Reachable ? kExitOk : kExitProblem;
}

}  // namespace vorn::ctl
