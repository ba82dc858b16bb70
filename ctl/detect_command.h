#pragma once
// vornctl detect: the dialog's search, each device once.

#include <functional>
#include <ostream>

#include "ctl/services.h"
#include "discovery/listening_window.h"

namespace CLI {
class App;
}

namespace vorn::ctl {

struct DetectOptions {
  int quietSeconds = kDetectQuietSeconds;
  bool json = false;
};

inline constexpr int kMaxQuietSeconds = static_cast<int>(kListeningCeiling.count());

// Adds `detect` to `app`; when it is the command given, `chosen` gets its options.
void AddDetectCommand(CLI::App& app, std::function<void(const DetectOptions&)> chosen);

// The devices on `out`; exit status 0 when one answered, 1 when none did,
// kExitSearchFailed when the search could not run.
int RunDetect(const DetectOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);

}  // namespace vorn::ctl
