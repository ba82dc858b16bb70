// The package's own custom actions: a DLL the package carries in its Binary
// table (never installed), run by Windows Installer in its custom action
// server.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/ignore_result.h"
#include "base/kernel_handle_win32.h"
#include "base/own_registry_keys_win32.h"
#include "base/system_libraries_win32.h"
#include "base/windows_error_text_win32.h"
#include "installer/action_log_win32.h"
#include "installer/ansi_text_win32.h"
#include "installer/firewall_rules.h"
#include "installer/firewall_rules_win32.h"
#include "installer/installation_folder.h"
#include "installer/machine_state_text.h"
#include "installer/machine_state_win32.h"
#include "installer/program_command.h"
#include "installer/program_run_win32.h"
#include "settings/dotted_ipv4.h"
#include "store/installation_directory.h"
#include "store/registration_maintenance.h"
#include "store/registry_layout.h"
#include "store/registry_win32.h"
#include "store/settings_files_win32.h"
#include "store/settings_lock_win32.h"

namespace {

using vorn::UniqueRegistryKey;
using vorn::installer::ActionLog;
using vorn::installer::Guarded;
using vorn::installer::MachinePlaces;
using vorn::installer::MachineState;
using vorn::installer::OnUnexpected;
using vorn::installer::Property;
using vorn::installer::RegistryView;

// Where the package keeps the driver settings files' "PresentPath" as it was
// before the first install, for the removal to put back. Always the 32-bit
// view, so that both builds' packages find it. The maker's key holds other
// programs' keys too: the package never looks into it.
constexpr char kMakerKey[] = "Software\\Zandor Instruments";
constexpr char kRecordKey[] = "Software\\Zandor Instruments\\VORN Package";
constexpr char kRecordValue[] = "State before install";

// Writes of the settings made in this process hold the programs' settings
// lock meanwhile, as the programs do, or write nothing (not around a program
// this DLL starts: it takes the lock itself). In a removal, which must
// complete, a lock kept by another writer is a warning.
template <class Body>
UINT Locked(const ActionLog& log, OnUnexpected refused, Body body) {
  vorn::Win32SettingsLock lock;
  const vorn::HeldSettingsLock held(lock);
  if (!held.Held()) {
    if (refused == OnUnexpected::Warn) {
      log.Warning(held.Refusal() + "; nothing was written");
      return ERROR_SUCCESS;
    }
    log.Info(held.Refusal() + "; nothing was written");
    return ERROR_INSTALL_FAILURE;
  }
  return body();
}

// The installed version of a product as Windows Installer packs it
// (major << 24 | minor << 16 | build), or 0 when unknown.
unsigned long InstalledVersion(const char* productCode) {
  char text[16] = "";
  DWORD length = sizeof text;
  if (::MsiGetProductInfoA(productCode, "Version", text, &length) != ERROR_SUCCESS) return 0;
  return std::strtoul(text, nullptr, 10);
}

// The driver settings files' "PresentPath" and the package's record of it,
// all from constants.
MachinePlaces InstallationDirectoryPlaces() {
  MachinePlaces places;
  for (const char* file : {vorn::settings::kDriverSettings32, vorn::settings::kDriverSettings64}) {
    places.entries.push_back({vorn::Win32SystemInfo().WindowsDirectory() + file,
                              vorn::settings::kSectionDefaultDirectory, vorn::settings::kKeyPresentPath});
  }
  places.ownedKeys.push_back({RegistryView::Bits32, kRecordKey});
  places.containers.push_back({RegistryView::Bits32, kMakerKey});
  return places;
}

// Everything an install or a removal writes: the registrations in every view
// a client reads, the installation directory and its record, and the
// ZIVORN.ini entries the programs write.
MachinePlaces InstallPlaces() {
  MachinePlaces places = InstallationDirectoryPlaces();
  std::vector<RegistryView> views = {RegistryView::Bits32};
  if (vorn::Win32SystemInfo().RunningUnderWow64()) views.push_back(RegistryView::Bits64);
  for (RegistryView view : views) {
    for (const char* parent : {vorn::layout::kParent0404, vorn::layout::kParent0500}) {
      places.parents.push_back({view, parent});
    }
    for (const char* device : {vorn::layout::kDevicePath0404, vorn::layout::kDevicePath0500}) {
      places.ownedKeys.push_back({view, device});
    }
  }
  vorn::Win32SystemInfo system;
  const std::string rp1210 = vorn::settings::Rp1210FilePath(system);
  places.entries.push_back({rp1210, vorn::settings::kSectionDeviceInformation, vorn::settings::kKeyIPAddress});
  places.entries.push_back({rp1210, vorn::settings::kSectionVendorInformation, vorn::settings::kKeyDebugLevel});
  places.entries.push_back({rp1210, vorn::settings::kSectionVendorInformation, vorn::settings::kKeyDebugMode});
  return places;
}

// The state in `text` over the places the package knows; nothing when the
// text is malformed or names any other place.
std::optional<MachineState> KnownState(const ActionLog& log, const std::string& text, const MachinePlaces& known) {
  const auto decoded = vorn::installer::Decode(text);
  if (!decoded) {
    log.Info("the recorded state is not in the package's form");
    return std::nullopt;
  }
  std::string refused;
  auto state = vorn::installer::OnlyKnownPlaces(*decoded, known, refused);
  if (!state) log.Info("the recorded state is refused: " + refused);
  return state;
}

// Puts `state` back; every place that could not be restored is logged, as a
// warning when `warnOnly`. False when one could not be.
bool RestoreLogged(const ActionLog& log, const MachineState& state, bool warnOnly) {
  const std::vector<std::string> problems = vorn::installer::Restore(state);
  for (const std::string& problem : problems) {
    if (warnOnly) {
      log.Warning(problem);
    } else {
      log.Info(problem);
    }
  }
  if (problems.empty()) log.Info("the machine is back as it was");
  return problems.empty();
}

// What an immediate action saw before the first write, as a rollback
// action's CustomActionData.
UINT SnapshotFor(const ActionLog& log, const char* rollbackAction) {
  std::string problem;
  const auto before = vorn::installer::TakeSnapshot(InstallPlaces(), problem);
  if (!before) {
    log.Info(problem + "; nothing was changed");
    return ERROR_INSTALL_FAILURE;
  }
  if (::MsiSetPropertyA(log.Install(), rollbackAction, vorn::installer::Encode(*before).c_str()) != ERROR_SUCCESS) {
    log.Info("cannot keep the state for a rollback; nothing was changed");
    return ERROR_INSTALL_FAILURE;
  }
  return ERROR_SUCCESS;
}

// A rollback: puts back what the snapshot found, from this DLL alone (the
// installed programs may already be gone).
UINT PutBack(const ActionLog& log) {
  const auto before = KnownState(log, vorn::installer::CustomActionData(log.Install()), InstallPlaces());
  if (!before) {
    log.Info("the state before the change cannot be read back");
    return ERROR_INSTALL_FAILURE;
  }
  return RestoreLogged(log, *before, false) ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}

// The record of the installation directory as it was before the first
// install; an upgrade keeps the record its predecessor made.
UINT RecordInstallationDirectory(const ActionLog& log) {
  UniqueRegistryKey record;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_READ | KEY_WOW64_32KEY, record.Put()) == ERROR_SUCCESS) {
    return ERROR_SUCCESS;
  }
  std::string problem;
  const auto before = vorn::installer::TakeSnapshot(InstallationDirectoryPlaces(), problem);
  if (!before) {
    log.Info(problem);
    return ERROR_INSTALL_FAILURE;
  }
  const std::string text = vorn::installer::Encode(*before);
  vorn::WindowsStatus status =
      vorn::CreateOwnKey(HKEY_LOCAL_MACHINE, kRecordKey, KEY_SET_VALUE | KEY_WOW64_32KEY, record.Put());
  if (status.ok()) {
    status = vorn::WindowsStatus(::RegSetValueExA(record.Get(), kRecordValue, 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                                  static_cast<DWORD>(text.size() + 1)));
  }
  if (!status.ok()) {
    log.Info("cannot record the driver settings files' PresentPath in HKLM\\" + std::string(kRecordKey) + ": " +
             vorn::WindowsReason(status));
    return ERROR_INSTALL_FAILURE;
  }
  return ERROR_SUCCESS;
}

// The record's text, read at its size; nothing (with the reason) when there
// is none or it cannot be read.
std::optional<std::string> ReadRecord(std::string& problem) {
  UniqueRegistryKey record;
  vorn::WindowsStatus status{
      ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, record.Put())};
  for (int attempt = 0; status.ok() && attempt < 3; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    status = vorn::WindowsStatus(::RegQueryValueExA(record.Get(), kRecordValue, nullptr, &type, nullptr, &size));
    if (!status.ok()) break;
    if (type != REG_SZ) {
      problem = "its value is not a text";
      return std::nullopt;
    }
    std::vector<char> text(size + 1, '\0');
    status = vorn::WindowsStatus(
        ::RegQueryValueExA(record.Get(), kRecordValue, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size));
    // It grew in between: read it again at its new size.
    if (status == vorn::kRegMoreData) {
      status = vorn::kWindowsSuccess;
      continue;
    }
    if (status.ok()) return std::string(text.data());
  }
  problem = status.ok() ? "it kept growing while it was read" : vorn::WindowsReason(status);
  return std::nullopt;
}

// The record key alone, when its text cannot say what else to put back
// (whether the install made the maker's key is not known then: it stays).
void DropRecord(const ActionLog& log) {
  const vorn::WindowsStatus status{::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, KEY_WOW64_32KEY, 0)};
  if (!status.ok() && status != vorn::kRegFileNotFound) {
    log.Warning("HKLM\\" + std::string(kRecordKey) + " stays: " + vorn::WindowsReason(status));
  }
}

// Adds or removes the firewall rules of the programs in the install folder
// (CustomActionData). Never a failure: without its rule a program still
// works, only Detect may not hear the devices' answers; each rule not done is
// logged, as a warning when `warn`.
UINT ChangeFirewallRules(const ActionLog& log, bool add, bool warn) {
  const std::string directory = vorn::InstallationDirectoryFromFolder(vorn::installer::CustomActionData(log.Install()));
  const std::vector<vorn::installer::FirewallRule> rules = vorn::installer::ProductFirewallRules(directory);
  vorn::installer::Win32FirewallRules firewall;
  const std::vector<std::string> problems =
      add ? vorn::installer::AddRules(firewall, rules) : vorn::installer::RemoveRules(firewall, rules);
  for (const std::string& problem : problems) {
    const std::string line = problem + (add ? "; Detect may not hear the devices through Windows Firewall" : "");
    if (warn) {
      log.Warning(line);
    } else {
      log.Info(line);
    }
  }
  if (!problems.empty()) return ERROR_SUCCESS;
  for (const vorn::installer::FirewallRule& rule : rules) {
    log.Info((add ? "added the firewall rule \"" : "removed the firewall rule \"") + rule.name + "\"");
  }
  return ERROR_SUCCESS;
}

}  // namespace

// Lets the devices' mDNS answers through Windows Firewall to the installed
// programs (firewall_rules.h).
extern "C" __declspec(dllexport) UINT __stdcall AddFirewallRules(MSIHANDLE install) {
  return Guarded(
      install, "AddFirewallRules", [&](const ActionLog& log) -> UINT { return ChangeFirewallRules(log, true, true); },
      OnUnexpected::Warn);
}

// On rollback of a first install: the rules go again.
extern "C" __declspec(dllexport) UINT __stdcall UndoFirewallRules(MSIHANDLE install) {
  return Guarded(install, "UndoFirewallRules",
                 [&](const ActionLog& log) -> UINT { return ChangeFirewallRules(log, false, false); });
}

// On removal: the rules go with the programs.
extern "C" __declspec(dllexport) UINT __stdcall RemoveFirewallRules(MSIHANDLE install) {
  return Guarded(
      install, "RemoveFirewallRules",
      [&](const ActionLog& log) -> UINT { return ChangeFirewallRules(log, false, true); }, OnUnexpected::Warn);
}

// On rollback of a removal: the rules come back.
extern "C" __declspec(dllexport) UINT __stdcall UndoFirewallRemoval(MSIHANDLE install) {
  return Guarded(install, "UndoFirewallRemoval",
                 [&](const ActionLog& log) -> UINT { return ChangeFirewallRules(log, true, false); });
}

// Before anything is written: the install folder must be one the
// registrations can hold, its text whole in the ANSI code page the programs
// and the driver settings files use, and every path below it within MAX_PATH.
extern "C" __declspec(dllexport) UINT __stdcall CheckInstallationFolder(MSIHANDLE install) {
  return Guarded(install, "CheckInstallationFolder", [&](const ActionLog& log) -> UINT {
    std::wstring folder(1024, L'\0');
    DWORD length = static_cast<DWORD>(folder.size());
    if (::MsiGetPropertyW(install, L"INSTALLDIR", folder.data(), &length) != ERROR_SUCCESS) {
      log.Info("cannot read INSTALLDIR; nothing was installed");
      return ERROR_INSTALL_FAILURE;
    }
    folder.resize(length);
    const std::string ansi = vorn::installer::ToAnsi(folder);
    const std::string directory = vorn::InstallationDirectoryFromFolder(ansi);
    std::optional<std::string> problem;
    if (!vorn::installer::SurvivesAnsi(folder)) {
      problem = "it has characters outside the system's ANSI code page (" + std::to_string(::GetACP()) +
                "), which the registrations and the driver settings files are written in";
    } else {
      problem = vorn::installer::InstallationDirectoryProblem(directory);
    }
    if (!problem) {
      log.Info("INSTALLDIR=" + directory);
      return ERROR_SUCCESS;
    }
    const std::wstring named =
        folder.size() > 3 && folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder;
    const std::string message = "The install folder \"" + vorn::installer::ToLogText(named) +
                                "\" cannot be used: " + *problem + "; nothing was installed";
    log.Info(message);
    log.Error(message);
    return ERROR_INSTALL_FAILURE;
  });
}

// Records the installation folder (CustomActionData) as "PresentPath" of the
// driver settings files, for the registrations that VORNConfig.exe writes next;
// first, on a first install, what was there, for the removal to put back.
extern "C" __declspec(dllexport) UINT __stdcall WriteInstallationDirectory(MSIHANDLE install) {
  return Guarded(install, "WriteInstallationDirectory", [&](const ActionLog& log) -> UINT {
    return Locked(log, OnUnexpected::Fail, [&]() -> UINT {
      const std::string directory = vorn::InstallationDirectoryFromFolder(vorn::installer::CustomActionData(install));
      if (const UINT recorded = RecordInstallationDirectory(log); recorded != ERROR_SUCCESS) return recorded;
      vorn::Win32ProfileFiles profiles;
      vorn::Win32SystemInfo system;
      if (!vorn::WriteInstallationDirectory(profiles, system, directory)) {
        log.Info("cannot record \"" + directory + "\" in the driver settings files (at most " +
                 std::to_string(vorn::kInstallationDirectoryMaxChars) + " characters)");
        return ERROR_INSTALL_FAILURE;
      }
      log.Info("PresentPath=" + directory);
      return ERROR_SUCCESS;
    });
  });
}

// On removal: puts back the driver settings files' "PresentPath" as the first
// install found it (the entry goes when there was none), and drops the record
// (the maker's key with it when the install made it and it is empty). The
// record names values only: the places come from constants, and a record that
// names any other place is refused. Whatever is not done is a warning: a
// removal always completes.
extern "C" __declspec(dllexport) UINT __stdcall RestoreInstallationDirectory(MSIHANDLE install) {
  return Guarded(
      install, "RestoreInstallationDirectory",
      [&](const ActionLog& log) -> UINT {
        return Locked(log, OnUnexpected::Warn, [&]() -> UINT {
          std::string problem;
          const std::optional<std::string> text = ReadRecord(problem);
          if (!text) {
            log.Warning("the record of the PresentPath before the install in HKLM\\" + std::string(kRecordKey) +
                        " cannot be read: " + problem + "; PresentPath stays");
            DropRecord(log);
            return ERROR_SUCCESS;
          }
          const auto before = KnownState(log, *text, InstallationDirectoryPlaces());
          if (!before) {
            log.Warning("the record in HKLM\\" + std::string(kRecordKey) + " is not used; PresentPath stays");
            DropRecord(log);
            return ERROR_SUCCESS;
          }
          vorn::IgnoreResult(RestoreLogged(log, *before, true),
                             "a removal completes; each place not restored was logged");
          return ERROR_SUCCESS;
        });
      },
      OnUnexpected::Warn);
}

// Before the first write (immediate, so before the script runs): what the
// install will change, as the rollback action's CustomActionData.
extern "C" __declspec(dllexport) UINT __stdcall SnapshotMachine(MSIHANDLE install) {
  return Guarded(install, "SnapshotMachine",
                 [&](const ActionLog& log) -> UINT { return SnapshotFor(log, "UndoInstall"); });
}

// On rollback of an install: puts back what SnapshotMachine found.
extern "C" __declspec(dllexport) UINT __stdcall UndoInstall(MSIHANDLE install) {
  return Guarded(install, "UndoInstall", [&](const ActionLog& log) -> UINT {
    return Locked(log, OnUnexpected::Fail, [&]() -> UINT { return PutBack(log); });
  });
}

// Before a removal's first write: what it will change, for UndoRemoval.
extern "C" __declspec(dllexport) UINT __stdcall SnapshotRemoval(MSIHANDLE install) {
  return Guarded(install, "SnapshotRemoval",
                 [&](const ActionLog& log) -> UINT { return SnapshotFor(log, "UndoRemoval"); });
}

// On rollback of a removal: puts the registrations and PresentPath back.
extern "C" __declspec(dllexport) UINT __stdcall UndoRemoval(MSIHANDLE install) {
  return Guarded(install, "UndoRemoval", [&](const ActionLog& log) -> UINT {
    return Locked(log, OnUnexpected::Fail, [&]() -> UINT { return PutBack(log); });
  });
}

// Runs the program in CustomActionData (program_command.h) without a window,
// logs each line it writes on standard output or standard error, and fails
// the install when it cannot start, ends with a status other than 0, or runs
// past its wait.
extern "C" __declspec(dllexport) UINT __stdcall RunProgram(MSIHANDLE install) {
  return Guarded(install, "RunProgram", [&](const ActionLog& log) -> UINT {
    const std::string data = vorn::installer::CustomActionData(install);
    const auto command = vorn::installer::ReadProgramCommand(data);
    if (!command) {
      log.Info("not a program to run: \"" + data + "\"");
      return ERROR_INSTALL_FAILURE;
    }
    const auto outcome = vorn::installer::RunProgram(log, *command, false);
    return outcome.end == vorn::installer::ProgramEnd::Succeeded ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
  });
}

// Runs "vornctl repair" (CustomActionData as RunProgram's) after the quiet
// start over an existing installation. Its status 1 says that something it
// cannot mend remains (a driver library that is not installed, say): the
// registrations are as whole as the machine allows, so that is a warning in
// the log and the install goes on. Any other failure fails the install.
extern "C" __declspec(dllexport) UINT __stdcall RunRepair(MSIHANDLE install) {
  return Guarded(install, "RunRepair", [&](const ActionLog& log) -> UINT {
    const std::string data = vorn::installer::CustomActionData(install);
    const auto command = vorn::installer::ReadProgramCommand(data);
    if (!command) {
      log.Info("not a program to run: \"" + data + "\"");
      return ERROR_INSTALL_FAILURE;
    }
    const auto outcome = vorn::installer::RunProgram(log, *command, true);
    if (outcome.end == vorn::installer::ProgramEnd::Succeeded) return ERROR_SUCCESS;
    if (outcome.end == vorn::installer::ProgramEnd::Failed && outcome.exitStatus == 1) {
      log.Warning("what the repair could not mend stays as it is (listed above); the install goes on");
      return ERROR_SUCCESS;
    }
    log.Info("the repair did not run to its end; the install stops");
    return ERROR_INSTALL_FAILURE;
  });
}

// On removal: runs "VORNConfig.exe delete" as RunProgram does, but never
// fails: when the program cannot start, fails or hangs, this DLL removes the
// registrations itself with the programs' own removal code. Whatever stays is
// a warning with Windows' reason.
extern "C" __declspec(dllexport) UINT __stdcall RemoveRegistrations(MSIHANDLE install) {
  return Guarded(
      install, "RemoveRegistrations",
      [&](const ActionLog& log) -> UINT {
        const std::string data = vorn::installer::CustomActionData(install);
        const auto command = vorn::installer::ReadProgramCommand(data);
        if (!command) log.Warning("not a program to run: \"" + data + "\"");
        if (command && vorn::installer::RunProgram(log, *command, true).end == vorn::installer::ProgramEnd::Succeeded) {
          return ERROR_SUCCESS;
        }
        log.Info("removing the registrations without the program");
        return Locked(log, OnUnexpected::Warn, [&]() -> UINT {
          vorn::Win32Registry registry;
          vorn::Win32SystemInfo system;
          const vorn::WriteFailures failures = vorn::RemoveAllRegistrations(registry, system);
          for (const vorn::WriteFailure& failure : failures) {
            log.Warning(vorn::FailureSubject(failure) + " stays: " + vorn::WindowsReason(failure.status));
          }
          if (failures.empty()) log.Info("the registrations are removed");
          return ERROR_SUCCESS;
        });
      },
      OnUnexpected::Warn);
}

// Before anything is written: ADDRESS by vornctl's own rule for an address.
// A bad one ends the install (or the change) here, with its reason in the log.
extern "C" __declspec(dllexport) UINT __stdcall CheckAddress(MSIHANDLE install) {
  return Guarded(install, "CheckAddress", [&](const ActionLog& log) -> UINT {
    const std::string address = Property(install, "ADDRESS");
    const std::optional<std::string> problem = vorn::DottedIPv4Problem(address);
    if (!problem) {
      log.Info("ADDRESS=" + address);
      return ERROR_SUCCESS;
    }
    const std::string message = "ADDRESS " + *problem + "; nothing was installed";
    log.Info(message);
    log.Error(message);
    return ERROR_INSTALL_FAILURE;
  });
}

// On removal: sets NEWERVERSIONDETECTED to the product code of another
// installed version of this product (same UpgradeCode) that is newer or the
// same version (the other build, or a rebuild). That one replaced this one and
// owns the registrations, so this removal leaves them (FindRelatedProducts,
// which fills the property on a fresh install, does not run on a removal).
extern "C" __declspec(dllexport) UINT __stdcall FindNewerVersion(MSIHANDLE install) {
  return Guarded(install, "FindNewerVersion", [&](const ActionLog& log) -> UINT {
    const std::string upgradeCode = Property(install, "UpgradeCode");
    const std::string self = Property(install, "ProductCode");
    const unsigned long own = InstalledVersion(self.c_str());
    char product[39];
    for (DWORD index = 0; ::MsiEnumRelatedProductsA(upgradeCode.c_str(), 0, index, product) == ERROR_SUCCESS; ++index) {
      if (self == product) continue;
      if (InstalledVersion(product) >= own) {
        if (::MsiSetPropertyA(install, "NEWERVERSIONDETECTED", product) != ERROR_SUCCESS) {
          log.Info("cannot set NEWERVERSIONDETECTED");
          return ERROR_INSTALL_FAILURE;
        }
        log.Info(std::string(product) + " replaced this version; the registrations stay");
        return ERROR_SUCCESS;
      }
    }
    return ERROR_SUCCESS;
  });
}
