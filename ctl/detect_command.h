#pragma once
// vornctl detect: the dialog's search, each device once.

#include "ctl/command.h"
#include "discovery/listening_window.h"

namespace vorn::ctl {

struct DetectOptions {
  int quietSeconds = kDetectQuietSeconds;
  bool json = false;
};

inline constexpr int kMaxQuietSeconds = static_cast<int>(kListeningCeiling.count());

// Adds `detect` to `app`; when it is the command given, `chosen` gets its options.
void AddDetectCommand(CLI::App& app, Chosen<DetectOptions> chosen);

// The devices on `out`; exit status 0 when one answered, 1 when none did,
// kExitSearchFailed when the search could not run.
int RunCommand(const DetectOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);

}  // namespace vorn::ctl
