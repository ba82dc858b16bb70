#pragma once
// Makes an open registry key unopenable, as a broken installation or a policy
// may: everyone is denied every access. It can still be deleted. Or makes it
// read-only, as HKEY_LOCAL_MACHINE is to a standard user. The deny lasts
// while the wineserver runs.

#include <windows.h>

#include <aclapi.h>

namespace vorn::testing {

// Everyone is denied `denied` on the key and granted `granted`; the deny
// comes first, so it wins where they meet. The key's DACL holds only these.
// False when the key's security could not be changed.
inline bool SetEveryonesAccess(HKEY key, DWORD denied, DWORD granted) {
  char everyone[] = "EVERYONE";
  EXPLICIT_ACCESS_A entries[2]{};
  entries[0].grfAccessPermissions = denied;
  entries[0].grfAccessMode = DENY_ACCESS;
  entries[0].grfInheritance = NO_INHERITANCE;
  ::BuildTrusteeWithNameA(&entries[0].Trustee, everyone);
  entries[1].grfAccessPermissions = granted;
  entries[1].grfAccessMode = GRANT_ACCESS;
  entries[1].grfInheritance = NO_INHERITANCE;
  ::BuildTrusteeWithNameA(&entries[1].Trustee, everyone);
  PACL acl = nullptr;
  if (::SetEntriesInAclA(granted != 0 ? 2 : 1, entries, nullptr, &acl) != ERROR_SUCCESS) return false;
  SECURITY_DESCRIPTOR descriptor;
  const bool changed = ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                       ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
                       ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  ::LocalFree(acl);
  return changed;
}

inline bool DenyEveryoneAccess(HKEY key) { return SetEveryonesAccess(key, KEY_ALL_ACCESS, 0); }

// A KEY_READ open still works; a KEY_WRITE or KEY_ALL_ACCESS open fails with 5.
inline bool DenyEveryoneWrite(HKEY key) {
  return SetEveryonesAccess(key, KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE | WRITE_DAC | WRITE_OWNER, KEY_READ);
}

}  // namespace vorn::testing
