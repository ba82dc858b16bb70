#pragma once
// vornctl's services over the store: reading the registrations for `status`
// and `probe`, and writing them for `set` through the dialog's own start-up
// and save. Portable: they reach the system through the store's interfaces,
// so the Win32 entry point only hands in the Windows bindings.

#include "ctl/services.h"
#include "store/registered_files.h"
#include "store/registration_environment.h"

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
// of what the user would type and choose, and saves. Then reads back what
// it asked for, so that a write the registry refused is reported.
class RegistrySettingsWriter final : public SettingsWriter {
 public:
  explicit RegistrySettingsWriter(RegistrationEnvironment& env) : env_(env) {}
  bool Apply(const RequestedChanges& changes, std::string* failure) override;

 private:
  RegistrationEnvironment& env_;
};

}  // namespace vorn::ctl
