#pragma once
// Makes an open registry key unopenable, as a broken installation or a policy
// may: everyone is denied every access. It can still be deleted. Or makes it
// read-only, as HKEY_LOCAL_MACHINE is to a standard user. The deny lasts
// while the wineserver runs.

#include <windows.h>

#include <aclapi.h>

namespace vorn::testing {

// Everyone is denied `rights` on the key. False when the key's security could
// not be changed.
inline bool DenyEveryone(HKEY key, DWORD rights) {
  EXPLICIT_ACCESS_A deny{};
  deny.grfAccessPermissions = rights;
  deny.grfAccessMode = DENY_ACCESS;
  deny.grfInheritance = NO_INHERITANCE;
  char everyone[] = "EVERYONE";
  ::BuildTrusteeWithNameA(&deny.Trustee, everyone);
  PACL acl = nullptr;
  if (::SetEntriesInAclA(1, &deny, nullptr, &acl) != ERROR_SUCCESS) return false;
  SECURITY_DESCRIPTOR descriptor;
  const bool changed = ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                       ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
                       ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  ::LocalFree(acl);
  return changed;
}

inline bool DenyEveryoneAccess(HKEY key) { return DenyEveryone(key, KEY_ALL_ACCESS); }

// A KEY_READ open still works; a KEY_WRITE or KEY_ALL_ACCESS open fails with 5.
inline bool DenyEveryoneWrite(HKEY key) {
  return DenyEveryone(key, KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE | WRITE_DAC | WRITE_OWNER);
}

}  // namespace vorn::testing
