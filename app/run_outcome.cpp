#include "app/run_outcome.h"

namespace vorn {

std::string RunOutcome::Reason(long code) const {
  return reason_(code) + " (Windows error " + std::to_string(code) + ")";
}

void RunOutcome::Add(const WriteFailures& failures) {
  for (const WriteFailure& failure : failures) lines_.push_back(FailureSubject(failure) + ": " + Reason(failure.code));
}

void RunOutcome::DialogNotStarted(std::optional<long> cause) {
  lines_.push_back("the main dialog could not be created (" +
                   (cause ? Reason(*cause) : std::string("it never started")) +
                   "): no registration was written or repaired");
}

void RunOutcome::NothingWritten(const std::string& why) {
  lines_.push_back(why + ": no registration was written or repaired");
}

}  // namespace vorn
