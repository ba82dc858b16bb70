// vornctl probe: one bounded connection attempt to the device.

#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "discovery/address_list.h"
#include "settings/dotted_ipv4.h"

namespace vorn::ctl {

ProbeTargetChoice ChooseProbeTarget(std::optional<std::uint32_t> address, std::optional<std::uint16_t> port,
                                    RegisteredTarget* registered) {
  ProbeTargetChoice choice{address, port, false, {}};
  if (choice.Chosen()) return choice;
  if (registered == nullptr) {
    choice.unavailable = true;
    choice.problem = "the registered address cannot be read yet; give --address and --port";
    return choice;
  }
  const std::optional<RegisteredAddress> stored = registered->Read();
  if (!stored) {
    choice.problem = "no API 04.04 registration holds an address";
    return choice;
  }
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
    if (!stored->port || *stored->port == 0 || *stored->port > 65535) {
      choice.problem = stored->port ? "the registered PortNum " + std::to_string(*stored->port) + " is not a port"
                                    : "PortNum is not stored";
      return choice;
    }
    choice.port = static_cast<std::uint16_t>(*stored->port);
  }
  return choice;
}

int RunProbe(const ProbeOptions& options, CtlServices& services, std::ostream& out, std::ostream& err) {
  if (services.probe == nullptr) return ReportNotAvailable(err, "probe", "no connection attempts");
  const ProbeTargetChoice target = ChooseProbeTarget(options.address, options.port, services.registeredTarget);
  if (target.unavailable) return ReportNotAvailable(err, "probe", target.problem);
  if (!target.Chosen()) {
    err << "vornctl probe: " << target.problem << std::endl;
    return kExitProblem;
  }
  err << "probing " << FormatIPv4(*target.address) << ":" << *target.port << " for up to " << options.bound.count()
      << " ms" << std::endl;
  const ProbeOutcome outcome = services.probe->Probe(*target.address, *target.port, options.bound);
  out << ProbeResultWord(outcome.result) << std::endl;
  return outcome.result == ProbeResult::Reachable ? kExitOk : kExitProblem;
}

}  // namespace vorn::ctl
