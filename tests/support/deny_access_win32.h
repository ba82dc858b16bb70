#pragma once
// Makes an open registry key unopenable, as a broken installation or a policy
// may: everyone is denied every access. It can still be deleted. The deny
// lasts while the wineserver runs.

#include <windows.h>

#include <aclapi.h>

namespace vorn::testing {

// False when the key's security could not be changed.
inline bool DenyEveryoneAccess(HKEY key) {
  EXPLICIT_ACCESS_A deny{};
  deny.grfAccessPermissions = KEY_ALL_ACCESS;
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

}  // namespace vorn::testing
