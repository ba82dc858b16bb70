/*
 * Ties one holding of the settings lock to an object's lifetime and words the refusal. The
 * constructor asks once and keeps the answer, which decides both whether the destructor releases
 * and what Refusal says.
 */
#include "store/settings_lock.h"

namespace vorn {

HeldSettingsLock::HeldSettingsLock(SettingsLock& lock, std::chrono::milliseconds bound)
    : lock_(lock), bound_(bound), attempt_(lock.Acquire(bound)) {}

HeldSettingsLock::~HeldSettingsLock() {
  // Release must pair with an Acquire that succeeded, so a timed-out or failed attempt gives
  // nothing back.
  if (attempt_.Held()) lock_.Release();
}

std::string HeldSettingsLock::Refusal() const {
  switch (attempt_.outcome) {
    case LockAttempt::Outcome::Held:
      return std::string();
    case LockAttempt::Outcome::TimedOut:
      return "another program kept the VORN settings busy for " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound_).count()) +
             " s (an installation, or the configuration dialog or vornctl writing)";
    case LockAttempt::Outcome::Failed:
      break;
  }
  return "the lock that keeps other programs from writing the VORN settings meanwhile cannot be had (Windows error " +
         std::to_string(attempt_.status.code()) + "); nothing was written";
}

}  // namespace vorn
