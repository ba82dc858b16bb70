// vornctl set: checked arguments (the command line did that), rights, then
// the writes.

#include "ctl/commands.h"
#include "ctl/exit_status.h"

namespace vorn::ctl {

int RunSet(const SetOptions& options, CtlServices& services, std::ostream& out, std::ostream& err) {
  if (options.dryRun) {
    out << "set: the arguments are valid; nothing was written (dry run)" << std::endl;
    return kExitOk;
  }
  // Before the first write, so that nothing is left half written.
  if (services.admin == nullptr) return ReportNotAvailable(err, "set", "no check of administrator rights");
  if (!services.admin->Held()) {
    err << "vornctl set: administrator rights are needed to write the registrations; nothing was written" << std::endl;
    return kExitNotAdministrator;
  }
  if (services.settings == nullptr) {
    return ReportNotAvailable(err, "set", "it does not write the registrations yet; --dry-run checks the arguments");
  }
  std::string failure;
  if (!services.settings->Apply(options.changes, &failure)) {
    err << "vornctl set: " << failure << std::endl;
    return kExitProblem;
  }
  return kExitOk;
}

}  // namespace vorn::ctl
