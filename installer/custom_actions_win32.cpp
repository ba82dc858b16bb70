// The package's own custom actions: a DLL the package carries in its Binary
// table (never installed), run by Windows Installer in its custom action
// server.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <cstdlib>
#include <string>

#include "settings/dotted_ipv4.h"
#include "store/installation_directory.h"
#include "store/settings_files_win32.h"

namespace {

// A property of the running install ("" when unset or unreadable).
std::string Property(MSIHANDLE install, const char* name) {
  char none[1] = "";
  DWORD length = 0;
  const UINT sized = ::MsiGetPropertyA(install, name, none, &length);
  if (sized != ERROR_MORE_DATA && sized != ERROR_SUCCESS) return std::string();
  std::string text(length + 1, '\0');
  length = static_cast<DWORD>(text.size());
  if (::MsiGetPropertyA(install, name, text.data(), &length) != ERROR_SUCCESS) return std::string();
  text.resize(length);
  return text;
}

// A deferred action sees no properties, only the text the package put in
// CustomActionData before the script was written.
std::string CustomActionData(MSIHANDLE install) { return Property(install, "CustomActionData"); }

// A line in the installer's log (msiexec /l*v).
void Log(MSIHANDLE install, const std::string& text, INSTALLMESSAGE kind = INSTALLMESSAGE_INFO) {
  const MSIHANDLE record = ::MsiCreateRecord(0);
  if (record == 0) return;
  ::MsiRecordSetStringA(record, 0, text.c_str());
  ::MsiProcessMessage(install, kind, record);
  ::MsiCloseHandle(record);
}

// The installed version of a product as Windows Installer packs it
// (major << 24 | minor << 16 | build), or 0 when unknown.
unsigned long InstalledVersion(const char* productCode) {
  char text[16] = "";
  DWORD length = sizeof text;
  if (::MsiGetProductInfoA(productCode, "Version", text, &length) != ERROR_SUCCESS) return 0;
  return std::strtoul(text, nullptr, 10);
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

// Before anything is written: ADDRESS by vornctl's own rule for an address.
// A bad one ends the install here, with its reason in the log.
extern "C" __declspec(dllexport) UINT __stdcall CheckAddress(MSIHANDLE install) {
  try {
    const std::string address = Property(install, "ADDRESS");
    if (vorn::ParseDottedIPv4(address)) {
      Log(install, "CheckAddress: ADDRESS=" + address);
      return ERROR_SUCCESS;
    }
    const std::string message = "ADDRESS \"" + address +
                                "\" is not a dotted IPv4 address (four decimal parts 0 to 255, no leading zeros); "
                                "nothing was installed";
    Log(install, "CheckAddress: " + message);
    Log(install, message, static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR));
    return ERROR_INSTALL_FAILURE;
  } catch (...) {
    return ERROR_INSTALL_FAILURE;
  }
}

// On removal: sets NEWERVERSIONDETECTED to the product code of an installed
// newer version of this product (same UpgradeCode). That one replaced this one
// and owns the registrations, so this removal leaves them (FindRelatedProducts,
// which fills the property on a fresh install, does not run on a removal).
extern "C" __declspec(dllexport) UINT __stdcall FindNewerVersion(MSIHANDLE install) {
  try {
    const std::string upgradeCode = Property(install, "UpgradeCode");
    const std::string self = Property(install, "ProductCode");
    const unsigned long own = InstalledVersion(self.c_str());
    char product[39];
    for (DWORD index = 0; ::MsiEnumRelatedProductsA(upgradeCode.c_str(), 0, index, product) == ERROR_SUCCESS; ++index) {
      if (self == product) continue;
      const unsigned long version = InstalledVersion(product);
      if (version > own) {
        ::MsiSetPropertyA(install, "NEWERVERSIONDETECTED", product);
        Log(install, std::string("FindNewerVersion: ") + product + " is newer; the registrations stay");
        return ERROR_SUCCESS;
      }
    }
    return ERROR_SUCCESS;
  } catch (...) {
    return ERROR_INSTALL_FAILURE;
  }
}
