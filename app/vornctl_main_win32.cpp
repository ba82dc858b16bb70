// vornctl.exe: the console companion of VORNConfig.exe. The entry point only
// binds the commands to Windows; everything else is in vorn_ctl_core.

#include <iostream>
#include <string>
#include <vector>

#include "app/ctl_run.h"
#include "app/ctl_services_win32.h"
#include "vorn_version.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

  vorn::ctl::WinsockDeviceSearch search;
  vorn::ctl::WinsockConnectionProbe probe;
  vorn::ctl::TokenAdminRights admin;
  vorn::ctl::CtlServices services;
  services.search = &search;
  services.probe = &probe;
  services.admin = &admin;
  // Not in this build: reading the registrations (status, probe without
  // --address and --port) and writing them (set).
  return vorn::ctl::RunCtl(arguments, VORN_VERSION_TEXT, services, std::cout, std::cerr);
}
