// vornctl.exe: the console companion of VORNConfig.exe. The entry point only
// binds the commands to Windows; everything else is in vorn_ctl_core.

#include <iostream>
#include <string>
#include <vector>

#include "base/ignore_result.h"
#include "base/system_libraries_win32.h"
#include "ctl/registry_repair.h"
#include "ctl/registry_services.h"
#include "ctl/run.h"
#include "ctl/services_win32.h"
#include "store/registered_files_win32.h"
#include "store/settings_lock_win32.h"
#include "store/windows_environment_win32.h"
#include "vorn_version.h"

int main(int argc, char** argv) {
  // Before anything can load a library by name.
  vorn::IgnoreResult(vorn::RestrictDllSearchToSystem32(),
                     "a Windows without the call searches without the current directory; nothing more can be done");
  std::vector<std::string> arguments;
  // Starts at 1 to leave out the program's own name.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

  vorn::ctl::WinsockDeviceSearch search;
  vorn::ctl::WinsockConnectionProbe probe;
  vorn::ctl::TokenAdminRights admin;
  vorn::ctl::Win32FileWriteCheck fileCheck;
  vorn::ctl::Win32TextConversion text;
  // One environment serves the gatherer, the writer and the repairer, and its registry serves the
  // target, so they all work on the same registrations.
  vorn::RegistrationEnvironment& env = vorn::WindowsRegistrationEnvironment();
  vorn::Win32RegisteredFiles files;
  vorn::ctl::RegistryStatusGatherer status(env, files);
  vorn::ctl::RegistryTarget target(env.registry);
  // The writer and the repairer share this lock. It is declared before them, as the files and the
  // write check are, because locals are destroyed in reverse order and must outlast what was built
  // on them.
  vorn::Win32SettingsLock lock;
  vorn::ctl::RegistrySettingsWriter settings(env, fileCheck, lock);
  vorn::ctl::RegistryRepairer repairer(env, files, fileCheck, lock);
  // Filled by position: the order is the one CtlServices takes, not the order of the declarations
  // above.
  vorn::ctl::CtlServices services{search, probe, target, status, admin, settings, text, repairer};
  // The result of RunCtl becomes the exit code of the process.
  return vorn::ctl::RunCtl(arguments, VORN_VERSION_TEXT, services, std::cout, std::cerr);
}
