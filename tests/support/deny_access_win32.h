#pragma once
// Makes an open registry key unopenable, as a broken installation or a policy
// may: everyone is denied every access (or only `rights`, e.g. the write
// rights, as a standard user is). It can still be deleted. The deny lasts
// while the wineserver runs.

#include <windows.h>

#include <aclapi.h>

namespace vorn::testing {

// False when the key's security could not be changed.
inline bool DenyEveryoneAccess(HKEY key, DWORD rights = KEY_ALL_ACCESS) {
  char everyone[] = "EVERYONE";
  EXPLICIT_ACCESS_A entries[2] = {};
  entries[0].grfAccessPermissions = rights;
  entries[0].grfAccessMode = DENY_ACCESS;
  entries[0].grfInheritance = NO_INHERITANCE;
  ::BuildTrusteeWithNameA(&entries[0].Trustee, everyone);
  // The new list replaces the key's: what is not denied must be granted.
  entries[1] = entries[0];
  entries[1].grfAccessPermissions = KEY_ALL_ACCESS;
  entries[1].grfAccessMode = GRANT_ACCESS;
  const ULONG count = rights == KEY_ALL_ACCESS ? 1 : 2;
  PACL acl = nullptr;
  if (::SetEntriesInAclA(count, entries, nullptr, &acl) != ERROR_SUCCESS) return false;
  SECURITY_DESCRIPTOR descriptor;
  const bool changed = ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                       ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
                       ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  ::LocalFree(acl);
  return changed;
}

}  // namespace vorn::testing
