#pragma once
// The settings lock as a named mutex in the global namespace, so that the
// installer's service, an elevated dialog and a script in another session
// wait for one another.

#include "base/kernel_handle_win32.h"
#include "store/settings_lock.h"

namespace vorn {

inline constexpr char kSettingsMutexName[] = "Global\\ZandorInstruments.VORN.Settings";

class Win32SettingsLock final : public SettingsLock {
 public:
  LockAttempt Acquire(std::chrono::milliseconds bound) override;
  void Release() override;

 private:
  UniqueKernelHandle mutex_;
};

}  // namespace vorn
