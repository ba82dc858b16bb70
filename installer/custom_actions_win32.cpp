// The package's own custom actions: a DLL the package carries in its Binary
// table (never installed), run by Windows Installer in its custom action
// server.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/kernel_handle_win32.h"
#include "installer/machine_state_win32.h"
#include "installer/msi_handle_win32.h"
#include "settings/dotted_ipv4.h"
#include "store/installation_directory.h"
#include "store/registry_layout.h"
#include "store/settings_files_win32.h"

namespace {

using vorn::installer::MachinePlaces;
using vorn::installer::MachineState;
using vorn::installer::UniqueRegistryKey;

using vorn::UniqueMsiHandle;

// Where the package keeps the driver settings files' "PresentPath" as it was
// before the first install, for the removal to put back. Always the 32-bit
// view, so that both builds' packages find it.
constexpr char kMakerKey[] = "Software\\Zandor Instruments";
constexpr char kRecordKey[] = "Software\\Zandor Instruments\\VORN Package";
constexpr char kRecordValue[] = "State before install";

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

// The installer formats a message's template: brackets and braces name
// properties and fields. Each is escaped ("[\\[]" stands for "["), so that the
// text is logged as given ("[ProductCode]" stays). Putting the text in a field
// behind a "[1]" template is not enough: Wine formats the field's text too.
std::string LiteralTemplate(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '[' || c == ']' || c == '{' || c == '}') {
      escaped += "[\\";
      escaped += c;
      escaped += ']';
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// A line in the installer's log (msiexec /l*v).
void Log(MSIHANDLE install, const std::string& text, INSTALLMESSAGE kind = INSTALLMESSAGE_INFO) {
  const UniqueMsiHandle record(::MsiCreateRecord(0));
  if (!record.IsValid() || ::MsiRecordSetStringA(record.Get(), 0, LiteralTemplate(text).c_str()) != ERROR_SUCCESS) {
    return;
  }
  // The log line is the only channel; nothing else could report its loss.
  ::MsiProcessMessage(install, kind, record.Get());
}

// Runs an action's body so that nothing escapes the entry point: an
// exception fails the install, with its reason in the log.
template <class Body>
UINT Guarded(MSIHANDLE install, const char* action, Body body) {
  try {
    return body();
  } catch (const std::exception& error) {
    Log(install, std::string(action) + ": stopped by an unexpected failure: " + error.what());
  } catch (...) {
    Log(install, std::string(action) + ": stopped by an unexpected failure");
  }
  return ERROR_INSTALL_FAILURE;
}

// The installed version of a product as Windows Installer packs it
// (major << 24 | minor << 16 | build), or 0 when unknown.
unsigned long InstalledVersion(const char* productCode) {
  char text[16] = "";
  DWORD length = sizeof text;
  if (::MsiGetProductInfoA(productCode, "Version", text, &length) != ERROR_SUCCESS) return 0;
  return std::strtoul(text, nullptr, 10);
}

std::string WindowsFile(const char* name) { return vorn::Win32SystemInfo().WindowsDirectory() + "\\" + name; }

// The driver settings files' "PresentPath" and the package's record of it.
MachinePlaces InstallationDirectoryPlaces() {
  MachinePlaces places;
  for (const char* file : {vorn::settings::kDriverSettings32, vorn::settings::kDriverSettings64}) {
    places.entries.push_back({vorn::Win32SystemInfo().WindowsDirectory() + file,
                              vorn::settings::kSectionDefaultDirectory, vorn::settings::kKeyPresentPath});
  }
  places.ownedKeys.push_back({KEY_WOW64_32KEY, kRecordKey});
  places.parents.push_back({KEY_WOW64_32KEY, kMakerKey});
  return places;
}

// Everything an install writes: the registrations in every view a client
// reads, the installation directory and its record, and the ZIVORN.ini
// entries the programs write.
MachinePlaces InstallPlaces() {
  MachinePlaces places = InstallationDirectoryPlaces();
  std::vector<REGSAM> views = {KEY_WOW64_32KEY};
  if (vorn::Win32SystemInfo().RunningUnderWow64()) views.push_back(KEY_WOW64_64KEY);
  for (REGSAM view : views) {
    for (const char* parent : {vorn::layout::kParent0404, vorn::layout::kParent0500}) {
      places.parents.push_back({view, parent});
    }
    for (const char* device : {vorn::layout::kDevicePath0404, vorn::layout::kDevicePath0500}) {
      places.ownedKeys.push_back({view, device});
    }
  }
  const std::string rp1210 = WindowsFile(vorn::settings::kRp1210File);
  places.entries.push_back({rp1210, vorn::settings::kSectionDeviceInformation, vorn::settings::kKeyIPAddress});
  places.entries.push_back({rp1210, vorn::settings::kSectionVendorInformation, vorn::settings::kKeyDebugLevel});
  places.entries.push_back({rp1210, vorn::settings::kSectionVendorInformation, vorn::settings::kKeyDebugMode});
  return places;
}

// Puts `state` back; every place that could not be restored is logged.
UINT RestoreLogged(MSIHANDLE install, const char* action, const MachineState& state) {
  const std::vector<std::string> problems = vorn::installer::Restore(state);
  for (const std::string& problem : problems) Log(install, std::string(action) + ": " + problem);
  if (!problems.empty()) return ERROR_INSTALL_FAILURE;
  Log(install, std::string(action) + ": the machine is back as it was");
  return ERROR_SUCCESS;
}

// The record of the installation directory as it was before the first
// install; an upgrade keeps the record its predecessor made.
UINT RecordInstallationDirectory(MSIHANDLE install) {
  UniqueRegistryKey record;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_READ | KEY_WOW64_32KEY, record.Put()) == ERROR_SUCCESS) {
    return ERROR_SUCCESS;
  }
  std::string problem;
  const auto before = vorn::installer::TakeSnapshot(InstallationDirectoryPlaces(), problem);
  if (!before) {
    Log(install, "WriteInstallationDirectory: " + problem);
    return ERROR_INSTALL_FAILURE;
  }
  const std::string text = vorn::installer::Encode(*before);
  LSTATUS status = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, record.Put(), nullptr);
  if (status == ERROR_SUCCESS) {
    status = ::RegSetValueExA(record.Get(), kRecordValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
  }
  if (status != ERROR_SUCCESS) {
    Log(install, "WriteInstallationDirectory: cannot record the driver settings files' PresentPath in HKLM\\" +
                     std::string(kRecordKey) + ": Windows error " + std::to_string(status));
    return ERROR_INSTALL_FAILURE;
  }
  return ERROR_SUCCESS;
}

// The program and its arguments of a command line that starts with the
// program's quoted path.
std::pair<std::string, std::string> SplitCommandLine(const std::string& commandLine) {
  if (commandLine.size() > 1 && commandLine[0] == '"') {
    const std::size_t end = commandLine.find('"', 1);
    if (end != std::string::npos) {
      const std::size_t arguments = commandLine.find_first_not_of(' ', end + 1);
      return {commandLine.substr(1, end - 1),
              arguments == std::string::npos ? std::string() : commandLine.substr(arguments)};
    }
  }
  return {commandLine, std::string()};
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Logs each line of `pending` that is complete (all of it when `last`).
void LogLines(MSIHANDLE install, const std::string& prefix, std::string& pending, bool last) {
  std::size_t start = 0;
  for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = pending.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Log(install, prefix + line);
  }
  pending.erase(0, start);
  if (last && !pending.empty()) {
    Log(install, prefix + pending);
    pending.clear();
  }
}

}  // namespace

// Records the installation folder (CustomActionData) as "PresentPath" of the
// driver settings files, for the registrations that VORNConfig.exe writes next;
// first, on a first install, what was there, for the removal to put back.
extern "C" __declspec(dllexport) UINT __stdcall WriteInstallationDirectory(MSIHANDLE install) {
  return Guarded(install, "WriteInstallationDirectory", [&] {
    const std::string directory = vorn::InstallationDirectoryFromFolder(CustomActionData(install));
    if (const UINT recorded = RecordInstallationDirectory(install); recorded != ERROR_SUCCESS) return recorded;
    vorn::Win32ProfileFiles profiles;
    vorn::Win32SystemInfo system;
    if (!vorn::WriteInstallationDirectory(profiles, system, directory)) {
      Log(install, "WriteInstallationDirectory: cannot record \"" + directory +
                       "\" in the driver settings files (at most " +
                       std::to_string(vorn::kInstallationDirectoryMaxChars) + " characters)");
      return static_cast<UINT>(ERROR_INSTALL_FAILURE);
    }
    Log(install, "WriteInstallationDirectory: PresentPath=" + directory);
    return static_cast<UINT>(ERROR_SUCCESS);
  });
}

// On removal: puts back the driver settings files' "PresentPath" as the first
// install found it (the entry goes when there was none), and drops the record.
extern "C" __declspec(dllexport) UINT __stdcall RestoreInstallationDirectory(MSIHANDLE install) {
  return Guarded(install, "RestoreInstallationDirectory", [&] {
    UniqueRegistryKey record;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_READ | KEY_WOW64_32KEY, record.Put()) != ERROR_SUCCESS) {
      Log(install, "RestoreInstallationDirectory: no record of the PresentPath before the install; it stays");
      return static_cast<UINT>(ERROR_SUCCESS);
    }
    std::vector<char> text(64 * 1024);
    DWORD type = 0;
    DWORD length = static_cast<DWORD>(text.size() - 1);
    const LSTATUS status =
        ::RegQueryValueExA(record.Get(), kRecordValue, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &length);
    record.Reset();
    const auto before = status == ERROR_SUCCESS && type == REG_SZ ? vorn::installer::Decode(text.data())
                                                                  : std::optional<MachineState>();
    if (!before) {
      Log(install, "RestoreInstallationDirectory: the record in HKLM\\" + std::string(kRecordKey) +
                       " cannot be read; PresentPath stays");
      return static_cast<UINT>(ERROR_INSTALL_FAILURE);
    }
    return RestoreLogged(install, "RestoreInstallationDirectory", *before);
  });
}

// Before the first write (immediate, so before the script runs): what the
// install will change, as the rollback action's CustomActionData.
extern "C" __declspec(dllexport) UINT __stdcall SnapshotMachine(MSIHANDLE install) {
  return Guarded(install, "SnapshotMachine", [&] {
    std::string problem;
    const auto before = vorn::installer::TakeSnapshot(InstallPlaces(), problem);
    if (!before) {
      Log(install, "SnapshotMachine: " + problem + "; nothing was installed");
      return static_cast<UINT>(ERROR_INSTALL_FAILURE);
    }
    if (::MsiSetPropertyA(install, "UndoInstall", vorn::installer::Encode(*before).c_str()) != ERROR_SUCCESS) {
      Log(install, "SnapshotMachine: cannot keep the state for a rollback; nothing was installed");
      return static_cast<UINT>(ERROR_INSTALL_FAILURE);
    }
    return static_cast<UINT>(ERROR_SUCCESS);
  });
}

// On rollback: puts back what SnapshotMachine found, from this DLL alone
// (the installed programs may already be gone).
extern "C" __declspec(dllexport) UINT __stdcall UndoInstall(MSIHANDLE install) {
  return Guarded(install, "UndoInstall", [&] {
    const auto before = vorn::installer::Decode(CustomActionData(install));
    if (!before) {
      Log(install, "UndoInstall: the state before the install cannot be read back");
      return static_cast<UINT>(ERROR_INSTALL_FAILURE);
    }
    return RestoreLogged(install, "UndoInstall", *before);
  });
}

// Runs the command line in CustomActionData ("program" arguments) without a
// window, logs each line it writes on standard output or standard error, and
// fails the install when it ends with a status other than 0.
extern "C" __declspec(dllexport) UINT __stdcall RunProgram(MSIHANDLE install) {
  return Guarded(install, "RunProgram", [&] {
    std::string commandLine = CustomActionData(install);
    const auto [program, arguments] = SplitCommandLine(commandLine);
    const std::string name = FileName(program);
    const std::string described = name + " (" + program + ") with arguments \"" + arguments + "\"";

    // One pipe for both streams keeps their lines in the order written.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    vorn::UniqueKernelHandle reader;
    vorn::UniqueKernelHandle writer;
    if (!::CreatePipe(reader.Put(), writer.Put(), &inheritable, 0) ||
        !::SetHandleInformation(reader.Get(), HANDLE_FLAG_INHERIT, 0)) {
      Log(install,
          "RunProgram: cannot make a pipe for " + described + ": Windows error " + std::to_string(::GetLastError()));
      return static_cast<UINT>(ERROR_INSTALL_FAILURE);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer.Get();
    startup.hStdError = writer.Get();
    PROCESS_INFORMATION started{};
    Log(install, "RunProgram: running " + described);
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &started)) {
      Log(install, "RunProgram: cannot start " + described + ": Windows error " + std::to_string(::GetLastError()));
      return static_cast<UINT>(ERROR_INSTALL_FAILURE);
    }
    const vorn::OwnedProcess child(started);
    // Only the child holds the writing end now: the reads end when it does.
    writer.Reset();
    const std::string prefix = name + ": ";
    std::string pending;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(reader.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
      pending.append(buffer, read);
      LogLines(install, prefix, pending, false);
    }
    LogLines(install, prefix, pending, true);
    DWORD status = 0;
    if (::WaitForSingleObject(child.process.Get(), INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(child.process.Get(), &status)) {
      Log(install,
          "RunProgram: cannot tell how " + described + " ended: Windows error " + std::to_string(::GetLastError()));
      return static_cast<UINT>(ERROR_INSTALL_FAILURE);
    }
    if (status != 0) {
      Log(install, "RunProgram: " + described + " failed with exit status " + std::to_string(status));
      return static_cast<UINT>(ERROR_INSTALL_FAILURE);
    }
    Log(install, "RunProgram: " + described + " succeeded");
    return static_cast<UINT>(ERROR_SUCCESS);
  });
}

// Before anything is written: ADDRESS by vornctl's own rule for an address.
// A bad one ends the install here, with its reason in the log.
extern "C" __declspec(dllexport) UINT __stdcall CheckAddress(MSIHANDLE install) {
  return Guarded(install, "CheckAddress", [&] {
    const std::string address = Property(install, "ADDRESS");
    const std::optional<std::string> problem = vorn::DottedIPv4Problem(address);
    if (!problem) {
      Log(install, "CheckAddress: ADDRESS=" + address);
      return static_cast<UINT>(ERROR_SUCCESS);
    }
    const std::string message = "ADDRESS " + *problem + "; nothing was installed";
    Log(install, "CheckAddress: " + message);
    Log(install, message, static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR));
    return static_cast<UINT>(ERROR_INSTALL_FAILURE);
  });
}

// On removal: sets NEWERVERSIONDETECTED to the product code of another
// installed version of this product (same UpgradeCode) that is newer or the
// same version (the other build, or a rebuild). That one replaced this one and
// owns the registrations, so this removal leaves them (FindRelatedProducts,
// which fills the property on a fresh install, does not run on a removal).
extern "C" __declspec(dllexport) UINT __stdcall FindNewerVersion(MSIHANDLE install) {
  return Guarded(install, "FindNewerVersion", [&] {
    const std::string upgradeCode = Property(install, "UpgradeCode");
    const std::string self = Property(install, "ProductCode");
    const unsigned long own = InstalledVersion(self.c_str());
    char product[39];
    for (DWORD index = 0; ::MsiEnumRelatedProductsA(upgradeCode.c_str(), 0, index, product) == ERROR_SUCCESS; ++index) {
      if (self == product) continue;
      if (InstalledVersion(product) >= own) {
        if (::MsiSetPropertyA(install, "NEWERVERSIONDETECTED", product) != ERROR_SUCCESS) {
          Log(install, "FindNewerVersion: cannot set NEWERVERSIONDETECTED");
          return static_cast<UINT>(ERROR_INSTALL_FAILURE);
        }
        Log(install, std::string("FindNewerVersion: ") + product + " replaced this version; the registrations stay");
        return static_cast<UINT>(ERROR_SUCCESS);
      }
    }
    return static_cast<UINT>(ERROR_SUCCESS);
  });
}
