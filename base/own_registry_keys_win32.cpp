/*
 * Creates registry keys under a fixed access list and deletes keys without following links.
 * Creation builds the security descriptor first and stops if that fails; a newly made key then
 * gets the list again through a second handle. Deletion opens the key and removes it by handle,
 * through functions looked up in ntdll. Both report a Windows error code.
 */
#include "base/own_registry_keys_win32.h"

#include <sddl.h>

#include "base/kernel_handle_win32.h"
#include "base/windows_status_win32.h"

namespace vorn {
namespace {

// From ntdll, which every process has loaded: advapi32 deletes a key by name
// only, and opening by name follows a link.
using NtDeleteKeyFunction = LONG(NTAPI*)(HANDLE);
using RtlNtStatusToDosErrorFunction = ULONG(NTAPI*)(LONG);

template <class Function>
Function FromNtdll(const char* name) {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(ntdll, name)));
}

}  // namespace

OwnKeySecurity::OwnKeySecurity() {
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(kOwnKeySddl, SDDL_REVISION_1, descriptor_.Put(),
                                                              nullptr)) {
    error_ = LastWindowsStatus();
    return;
  }
  attributes_.nLength = sizeof attributes_;
  // This points into memory that descriptor_ owns, so the attributes hold only while this object
  // lives.
  attributes_.lpSecurityDescriptor = descriptor_.Get();
  attributes_.bInheritHandle = FALSE;
}

WindowsStatus CreateOwnKey(HKEY parent, const char* path, REGSAM access, HKEY* key) {
  *key = nullptr;
  OwnKeySecurity security;
  if (!security.Error().ok()) return security.Error();
  HKEY created = nullptr;
  DWORD disposition = 0;
  WindowsStatus status{::RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                         security.Attributes(), &created, &disposition)};
  if (!status.ok()) return status;
  UniqueRegistryKey owned(created);
  if (disposition == REG_CREATED_NEW_KEY) {
    UniqueRegistryKey forSecurity;
    // `access` need not include WRITE_DAC, which setting the DACL requires; an empty subkey name
    // opens the same key again with it.
    status = WindowsStatus(::RegOpenKeyExA(created, "", 0, WRITE_DAC, forSecurity.Put()));
    if (status.ok()) {
      status = WindowsStatus(::RegSetKeySecurity(forSecurity.Get(),
                                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                                 security.Attributes()->lpSecurityDescriptor));
    }
    // `owned` closes the key here and `*key` stays null, so the caller has nothing to close.
    if (!status.ok()) return status;
  }
  *key = owned.Release();
  return kWindowsSuccess;
}

WindowsStatus DeleteKeyNotFollowingLinks(HKEY parent, const char* name, REGSAM view) {
  static const auto deleteKey = FromNtdll<NtDeleteKeyFunction>("NtDeleteKey");
  static const auto toError = FromNtdll<RtlNtStatusToDosErrorFunction>("RtlNtStatusToDosError");
  if (deleteKey == nullptr || toError == nullptr) return WindowsStatus(ERROR_PROC_NOT_FOUND);
  HKEY opened = nullptr;
  const WindowsStatus status{::RegOpenKeyExA(parent, name, REG_OPTION_OPEN_LINK, DELETE | view, &opened)};
  if (!status.ok()) return status;
  const UniqueRegistryKey key(opened);
  // NtDeleteKey gives an NTSTATUS; the translation makes it a Win32 code like the others returned
  // here, with 0 still meaning success.
  return WindowsStatus(static_cast<long>(toError(deleteKey(key.Get()))));
}

}  // namespace vorn
