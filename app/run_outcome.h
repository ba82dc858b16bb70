#pragma once
// What a run of VORNConfig.exe tells whoever started it: a line for each
// registration or file it could not write or remove, and the exit status.
// Portable: Windows' text for a code comes in through `reason`.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/windows_status.h"
#include "store/write_failures.h"

namespace vorn {

// 0 when every registration the run had to write or remove is in place or
// gone; 1 otherwise. (3, a run stopped by an error, is the framework's.)
inline constexpr int kExitWritten = 0;
inline constexpr int kExitNotWritten = 1;

class RunOutcome {
 public:
  using ReasonText = std::function<std::string(WindowsStatus status)>;
  explicit RunOutcome(ReasonText reason) : reason_(std::move(reason)) {}

  void Add(const WriteFailures& failures);
  // The main dialog, whose start-up writes the registrations, never started:
  // `cause` is Windows' code when it is known.
  void DialogNotStarted(std::optional<WindowsStatus> cause);
  // The run wrote nothing at all, for the reason given (one line).
  void NothingWritten(const std::string& why);

  int ExitStatus() const { return lines_.empty() ? kExitWritten : kExitNotWritten; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::string Reason(WindowsStatus status) const;

  ReasonText reason_;
  std::vector<std::string> lines_;
};

}  // namespace vorn
