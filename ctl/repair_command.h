#pragma once
// vornctl repair: brings the registrations and ZIVORN.ini back to one truth,
// or (--dry-run) lists what that would change.

#include <optional>
#include <string>

#include "ctl/command.h"

namespace vorn::ctl {

struct RepairOptions {
  std::optional<std::string> address;  // checked: a dotted IPv4 address
  bool dryRun = false;
  bool json = false;
};

// Adds `repair` to `app`; when it is the command given, `chosen` gets its options.
void AddRepairCommand(CLI::App& app, Chosen<RepairOptions> chosen);

// Each change as `place value: old -> new` on `out` (or one JSON object);
// obstacles, failed writes and the error findings that remain on `err`.
// Exit status 0 when the machine is in order afterwards (a dry run: when
// nothing needs changing and nothing remains), 1 when something remains or
// stood in the way, 3 without administrator rights (not for a dry run).
int RunCommand(const RepairOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);

}  // namespace vorn::ctl
