#pragma once
// The answer to "does the device take a connection": a TCP connection
// attempt to its address and port within a bound. The words are what
// vornctl prints; the classification of Winsock's errors is portable so that
// it can be checked everywhere. Binding: tcp_probe_win32.*.

#include <chrono>
#include <string_view>

#include "base/windows_status.h"

namespace vorn {

enum class ProbeResult { Reachable, Refused, TimedOut, Unreachable };

struct ProbeOutcome {
  ProbeResult result = ProbeResult::Unreachable;
  // The Winsock error behind a refusal or an unreachable address; success when none.
  WindowsStatus winsockError;
};

inline constexpr std::chrono::milliseconds kDefaultProbeBound{2000};

// "reachable", "refused", "timed out", "unreachable".
std::string_view ProbeResultWord(ProbeResult result);

// What a failed connection attempt's Winsock error means: a refusal, the
// network's own time-out, or (any other error) an address that cannot be reached.
ProbeResult ClassifyConnectError(WindowsStatus winsockError);

}  // namespace vorn
