#pragma once
// vornctl probe: one bounded connection attempt to the device.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ctl/command.h"

namespace vorn::ctl {

struct ProbeOptions {
  std::chrono::milliseconds bound = kDefaultProbeBound;
  // In place of the registered address and port.
  std::optional<std::uint32_t> address;  // network byte order
  std::optional<std::uint16_t> port;
  bool json = false;
};

inline constexpr int kMinProbeMilliseconds = 1;
inline constexpr int kMaxProbeMilliseconds = 60000;

// Adds `probe` to `app`; when it is the command given, `chosen` gets its options.
void AddProbeCommand(CLI::App& app, Chosen<ProbeOptions> chosen);

// The result word on `out` (or, with `json`, the target, result and problem
// as one object); exit status 0 when reachable, else 1.
int RunCommand(const ProbeOptions& options, CtlServices& services, std::ostream& out, std::ostream& err);

// The address and port a probe tries: each one given on the command line,
// else the registered one. `problem` says why there is none.
struct ProbeTargetChoice {
  std::optional<std::uint32_t> address;  // network byte order
  std::optional<std::uint16_t> port;
  std::string problem;
  bool Chosen() const { return address && port; }
};
ProbeTargetChoice ChooseProbeTarget(std::optional<std::uint32_t> address, std::optional<std::uint16_t> port,
                                    RegisteredTarget& registered);

}  // namespace vorn::ctl
