#include "store/settings_lock_win32.h"

#include <windows.h>

#include "base/ignore_result.h"
#include "base/windows_status_win32.h"

namespace vorn {

LockAttempt Win32SettingsLock::Acquire(std::chrono::milliseconds bound) {
  if (!mutex_.IsValid()) {
    // Made by whoever comes first; a later writer of another account may
    // only be allowed to wait on it and release it.
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, kSettingsMutexName);
    if (mutex == nullptr && LastWindowsStatus() == WindowsStatus(ERROR_ACCESS_DENIED)) {
      mutex = ::OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kSettingsMutexName);
    }
    if (mutex == nullptr) return {LockAttempt::Outcome::Failed, LastWindowsStatus()};
    mutex_.Reset(mutex);
  }
  switch (::WaitForSingleObject(mutex_.Get(), static_cast<DWORD>(bound.count()))) {
    case WAIT_OBJECT_0:
    // A writer that ended while holding it (killed, or power lost in a
    // service) left the settings perhaps half written; this writer's repair
    // and save make them whole again.
    case WAIT_ABANDONED:
      return {LockAttempt::Outcome::Held, kWindowsSuccess};
    case WAIT_TIMEOUT:
      return {LockAttempt::Outcome::TimedOut, kWindowsSuccess};
    default:
      return {LockAttempt::Outcome::Failed, LastWindowsStatus()};
  }
}

void Win32SettingsLock::Release() {
  IgnoreResult(::ReleaseMutex(mutex_.Get()),
               "fails only for a thread that does not hold it, which the holder's owner rules out");
}

}  // namespace vorn
