#pragma once
// vornctl set: checked arguments, rights, the check that everything it will
// write can be written, then the writes.

#include "ctl/command.h"
#include "ctl/set_arguments.h"

namespace vorn::ctl {

struct SetOptions {
  RequestedChanges changes;
  bool dryRun = false;
};

// Adds `set` to `app`; when it is the command given, `chosen` gets its
// options. Arguments that cannot be used fail the parse (CLI::ValidationError).
void AddSetCommand(CLI::App& app, Chosen<SetOptions> chosen);

// Exit status 0 when written (or valid, with --dry-run), 3 without
// administrator rights, 1 when anything stood in the way or a write failed;
// each obstacle and failure has its line on `err`.
int RunCommand(const SetOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);

}  // namespace vorn::ctl
