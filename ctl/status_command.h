#pragma once
// vornctl status: the registrations, what is wrong with them, and optionally
// the probe.

#include "ctl/command.h"

namespace vorn::ctl {

struct StatusOptions {
  bool json = false;
  bool probe = false;
};

// Adds `status` to `app`; when it is the command given, `chosen` gets its options.
void AddStatusCommand(CLI::App& app, Chosen<StatusOptions> chosen);

// The report on `out`; exit status 0, or 1 for an error finding.
int RunCommand(const StatusOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);

}  // namespace vorn::ctl
