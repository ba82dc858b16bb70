#pragma once
// The registry keys the programs and the package create as their own: they
// carry permissions of their own, whatever their parent grants, and they are
// deleted as what they are, never through a link to somewhere else.

#include <windows.h>

#include "base/unique_handle.h"
#include "base/windows_status.h"

namespace vorn {

struct LocalMemoryTraits {
  using Handle = PSECURITY_DESCRIPTOR;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle memory) { ::LocalFree(memory); }
};

// "SYSTEM and Administrators full control, Users read", not inherited from
// the parent, for RegCreateKeyEx's lpSecurityAttributes (CreateOwnKey below
// is the way to use it). Another vendor may
// have opened a shared parent (a PassThruSupport key) to users; a key created
// below it would otherwise let any user name the library every client loads.
class OwnKeySecurity {
 public:
  OwnKeySecurity();
  // Windows' code when the descriptor could not be made (nothing may then
  // be created with default permissions instead); 0 when it was.
  WindowsStatus Error() const { return error_; }
  SECURITY_ATTRIBUTES* Attributes() { return error_.ok() ? &attributes_ : nullptr; }

 private:
  UniqueHandle<LocalMemoryTraits> descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
  WindowsStatus error_;
};

// The descriptor as SDDL.
inline constexpr char kOwnKeySddl[] = "D:P(A;OICI;KA;;;SY)(A;OICI;KA;;;BA)(A;OICI;KR;;;BU)";

// RegCreateKeyExA with `access` (view flags included): a key it creates has
// OwnKeySecurity's permissions, given at creation and set once more on the
// new key (Wine ignores the creation's). An existing key is opened as it is.
// On success `*key` is the opened key, which the caller closes.
WindowsStatus CreateOwnKey(HKEY parent, const char* path, REGSAM access, HKEY* key);

// Deletes the key `name` below `parent` (`view` is KEY_WOW64_32KEY,
// KEY_WOW64_64KEY or 0). A registry link is deleted itself, and the key it
// points to is left alone.
WindowsStatus DeleteKeyNotFollowingLinks(HKEY parent, const char* name, REGSAM view);

}  // namespace vorn
