#pragma once
// vornctl's exit statuses, the contract with deployment scripts.

namespace vorn::ctl {

inline constexpr int kExitOk = 0;
// status: an error finding; detect: no device answered; probe: not
// reachable; set: something stood in the way, or a write failed.
inline constexpr int kExitProblem = 1;
// The command line cannot be used; nothing was done.
inline constexpr int kExitUsage = 2;
// set without administrator rights; nothing was written.
inline constexpr int kExitNotAdministrator = 3;
// detect: the search itself failed (Windows Sockets), so whether a device
// would answer is not known.
inline constexpr int kExitSearchFailed = 4;

}  // namespace vorn::ctl
