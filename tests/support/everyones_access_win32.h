#pragma once
// Sets what everyone may do to an open registry key: denies every access, so
// it cannot be opened (as a broken installation or a policy may leave it; it
// can still be deleted), makes it read-only, as HKEY_LOCAL_MACHINE is to a
// standard user, or opens it to everyone, as a careless vendor might leave a
// shared parent. The change lasts while the wineserver runs.

#include <windows.h>

#include <aclapi.h>

namespace vorn::testing {

// Everyone is denied `denied` on the key and granted `granted` (a mask of 0
// adds no entry); the deny comes first, so it wins where they meet. The key's
// DACL holds only these, with `inheritance` (an EXPLICIT_ACCESS grfInheritance
// value) deciding whether keys created below take them on.
// False when the key's security could not be changed.
inline bool SetEveryonesAccess(HKEY key, DWORD denied, DWORD granted, DWORD inheritance = NO_INHERITANCE) {
  char everyone[] = "EVERYONE";
  EXPLICIT_ACCESS_A entries[2]{};
  ULONG count = 0;
  const auto add = [&](DWORD mask, ACCESS_MODE mode) {
    if (mask == 0) return;
    EXPLICIT_ACCESS_A& entry = entries[count++];
    entry.grfAccessPermissions = mask;
    entry.grfAccessMode = mode;
    entry.grfInheritance = inheritance;
    ::BuildTrusteeWithNameA(&entry.Trustee, everyone);
  };
  add(denied, DENY_ACCESS);
  add(granted, GRANT_ACCESS);
  PACL acl = nullptr;
  if (::SetEntriesInAclA(count, entries, nullptr, &acl) != ERROR_SUCCESS) return false;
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

// Everyone may do anything to the key and, where the registry passes entries
// on, to everything that will be below it.
inline bool OpenToEveryone(HKEY key) {
  return SetEveryonesAccess(key, 0, KEY_ALL_ACCESS, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
}

}  // namespace vorn::testing
