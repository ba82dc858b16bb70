// The package's own custom action: a DLL the package carries in its Binary
// table (never installed), run by Windows Installer in its custom action
// server.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>

#include "store/installation_directory.h"
#include "store/settings_files_win32.h"

namespace {

// A deferred action sees no properties, only the text the package put in
// CustomActionData before the script was written.
std::string CustomActionData(MSIHANDLE install) {
  char none[1] = "";
  DWORD length = 0;
  const UINT sized = ::MsiGetPropertyA(install, "CustomActionData", none, &length);
  if (sized != ERROR_MORE_DATA && sized != ERROR_SUCCESS) return std::string();
  std::string text(length + 1, '\0');
  length = static_cast<DWORD>(text.size());
  if (::MsiGetPropertyA(install, "CustomActionData", text.data(), &length) != ERROR_SUCCESS) return std::string();
  text.resize(length);
  return text;
}

// A line in the installer's log (msiexec /l*v).
void Log(MSIHANDLE install, const std::string& text) {
  const MSIHANDLE record = ::MsiCreateRecord(0);
  if (record == 0) return;
  ::MsiRecordSetStringA(record, 0, text.c_str());
  ::MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  ::MsiCloseHandle(record);
}

}  // namespace

// Records the installation folder (CustomActionData) as "PresentPath" of the
// driver settings files, for the registrations that VORNConfig.exe writes next.
extern "C" __declspec(dllexport) UINT __stdcall WriteInstallationDirectory(MSIHANDLE install) {
  try {
    const std::string directory = vorn::InstallationDirectoryFromFolder(CustomActionData(install));
    vorn::Win32ProfileFiles profiles;
    vorn::Win32SystemInfo system;
    if (!vorn::WriteInstallationDirectory(profiles, system, directory)) {
      Log(install, "WriteInstallationDirectory: cannot record \"" + directory +
                       "\" in the driver settings files (at most " +
                       std::to_string(vorn::kInstallationDirectoryMaxChars) + " characters)");
      return ERROR_INSTALL_FAILURE;
    }
    Log(install, "WriteInstallationDirectory: PresentPath=" + directory);
    return ERROR_SUCCESS;
  } catch (...) {
    // Nothing may leave the entry point; the install fails and rolls back.
    return ERROR_INSTALL_FAILURE;
  }
}
