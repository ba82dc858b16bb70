/*
 * Builds the process's one registration environment on the first call, from function-local
 * statics; the bindings come first so that they exist when it is initialised.
 */
#include "store/windows_environment_win32.h"

#include "store/product_version_win32.h"
#include "store/registry_win32.h"
#include "store/settings_files_win32.h"

namespace vorn {

RegistrationEnvironment& WindowsRegistrationEnvironment() {
  static Win32Registry registry;
  static Win32ProfileFiles profiles;
  static Win32SystemInfo system;
  static Win32FileVersions versions;
  static RegistrationEnvironment environment{registry, profiles, system, versions};
  return environment;
}

}  // namespace vorn
