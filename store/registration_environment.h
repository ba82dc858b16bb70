#pragma once
// Everything the registration operations reach outside the process.

#include "store/product_version.h"
#include "store/registry.h"
#include "store/settings_files.h"

namespace vorn {

struct RegistrationEnvironment {
  Registry& registry;
  ProfileFiles& profiles;
  SystemInfo& system;
  FileVersions& versions;
};

}  // namespace vorn
