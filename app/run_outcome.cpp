/*
 * Turns failures into the lines a run reports; since the exit status depends only on whether a
 * line exists, whatever adds one here also turns the status from 0 to 1.
 */
#include "app/run_outcome.h"

namespace vorn {

std::string RunOutcome::Reason(WindowsStatus status) const {
  return reason_(status) + " (Windows error " + std::to_string(status.code()) + ")";
}

void RunOutcome::Add(const WriteFailures& failures) {
  // An empty list adds nothing and leaves the status alone.
  for (const WriteFailure& failure : failures)
    lines_.push_back(FailureSubject(failure) + ": " + Reason(failure.status));
}

void RunOutcome::DialogNotStarted(std::optional<WindowsStatus> cause) {
  lines_.push_back("the main dialog could not be created (" +
                   (cause ? Reason(*cause) : std::string("it never started")) +
                   "): no registration was written or repaired");
}

void RunOutcome::NothingWritten(const std::string& why) {
  lines_.push_back(why + ": no registration was written or repaired");
}

}  // namespace vorn
