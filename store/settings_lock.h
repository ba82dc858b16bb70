#pragma once
// One writer of the registrations and settings files at a time, machine-wide:
// every program that reads and then writes them (the installer modes, the
// dialog's start-up and OK, vornctl set and repair, the package's custom
// actions) holds the lock meanwhile, so that two writers never interleave.
// Portable: the Win32 binding is a named mutex (settings_lock_win32.*).

#include <chrono>
#include <string>

#include "base/windows_status.h"

namespace vorn {

// How long a writer waits for another to finish before it gives up. A
// writer holds the lock for the seconds a start-up or save takes.
inline constexpr std::chrono::milliseconds kSettingsLockWait{30000};

// What asking for the lock gave.
struct [[nodiscard]] LockAttempt {
  enum class Outcome { Held, TimedOut, Failed };
  Outcome outcome = Outcome::Failed;
  WindowsStatus status;  // Windows' error, when Failed

  bool Held() const { return outcome == Outcome::Held; }
};

// The machine's lock. Asked again by the thread that holds it, it is held
// once more and must be released as often.
class SettingsLock {
 public:
  virtual ~SettingsLock() = default;
  // Waits at most `bound` for the lock.
  virtual LockAttempt Acquire(std::chrono::milliseconds bound) = 0;
  // Gives up one holding of the lock.
  virtual void Release() = 0;
};

// Holds the lock from construction, when it can be had within the bound, to
// destruction.
class HeldSettingsLock {
 public:
  HeldSettingsLock(SettingsLock& lock, std::chrono::milliseconds bound = kSettingsLockWait);
  ~HeldSettingsLock();
  HeldSettingsLock(const HeldSettingsLock&) = delete;
  HeldSettingsLock& operator=(const HeldSettingsLock&) = delete;

  bool Held() const { return attempt_.Held(); }
  // Why it is not held, as one line.
  std::string Refusal() const;

 private:
  SettingsLock& lock_;
  std::chrono::milliseconds bound_;
  LockAttempt attempt_;
};

}  // namespace vorn
