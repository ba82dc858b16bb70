#pragma once
// vornctl repair over the store: what every registration and ZIVORN.ini
// should hold, compared value by value with what they hold, and the writes
// that close the difference, through the quiet start's own session.
// Portable: it reaches the system through the store's interfaces.

#include <optional>
#include <string>

#include "ctl/services.h"
#include "store/registered_files.h"
#include "store/registration_environment.h"
#include "store/settings_lock.h"

namespace vorn::ctl {

// Holds the settings lock throughout (a dry run too, so that what it lists
// is not half another writer's). Before the first write it checks that every
// key and file it will write opens for writing, and writes nothing when any
// refuses. Then the quiet start's session finds or creates every
// registration (a created one with the user's settings) and repairs the own
// view's API 04.04 key; what still differs from the plan is written value by
// value; and status's findings are gathered again.
class RegistryRepairer final : public MachineRepairer {
 public:
  RegistryRepairer(RegistrationEnvironment& env, RegisteredFiles& files, FileWriteCheck& fileCheck, SettingsLock& lock)
      : env_(env), files_(files), fileCheck_(fileCheck), lock_(lock) {}
  [[nodiscard]] RepairOutcome Repair(const std::optional<std::string>& address, bool dryRun) override;

 private:
  RegistrationEnvironment& env_;
  RegisteredFiles& files_;
  FileWriteCheck& fileCheck_;
  SettingsLock& lock_;
};

}  // namespace vorn::ctl
