#pragma once
// vornctl's services over the store: reading the registrations for `status`
// and `probe`, and writing them for `set` through the dialog's own start-up
// and save. Portable: they reach the system through the store's interfaces,
// so the Win32 entry point only hands in the Windows bindings.

#include <string>
#include <vector>

#include "ctl/services.h"
#include "store/registered_files.h"
#include "store/registration_environment.h"
#include "store/settings_lock.h"

namespace vorn::ctl {

class RegistryStatusGatherer final : public StatusGatherer {
 public:
  RegistryStatusGatherer(RegistrationEnvironment& env, RegisteredFiles& files) : env_(env), files_(files) {}
  StatusReport Gather() override;

 private:
  RegistrationEnvironment& env_;
  RegisteredFiles& files_;
};

class RegistryTarget final : public RegisteredTarget {
 public:
  explicit RegistryTarget(Registry& registry) : registry_(registry) {}
  std::optional<RegisteredAddress> Read() override;

 private:
  Registry& registry_;
};

// Does what the dialog does from its start to OK: finds or creates every
// registration, loads and repairs it, takes the requested changes in place
// of what the user would type and choose, and saves. First it opens for
// writing every key the save will open or create below, and ZIVORN.ini, and
// writes nothing when any of them refuses. Then reads back what it asked for,
// so that a write the registry refused is reported. Holds the settings lock
// throughout, and writes nothing when it cannot be had.
// One line for each key or file that would refuse the save (or a repair's
// writes): every key the save will open or create below, in the views that
// apply, and ZIVORN.ini. Nothing is changed.
std::vector<std::string> SettingsWriteObstacles(RegistrationEnvironment& env, FileWriteCheck& files);

class RegistrySettingsWriter final : public SettingsWriter {
 public:
  RegistrySettingsWriter(RegistrationEnvironment& env, FileWriteCheck& files, SettingsLock& lock)
      : env_(env), files_(files), lock_(lock) {}
  [[nodiscard]] SetOutcome Apply(const RequestedChanges& changes) override;

 private:
  // One line for each key or file that would refuse the save.
  std::vector<std::string> WriteObstacles();

  RegistrationEnvironment& env_;
  FileWriteCheck& files_;
  SettingsLock& lock_;
};

}  // namespace vorn::ctl
