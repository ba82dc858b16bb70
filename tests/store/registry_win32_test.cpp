// The Win32 registry binding against Wine's real registry, in both views, and
// a find / remove pass end to end on it.

#include "store/registration_maintenance.h"
#include "store/windows_environment_win32.h"
#include "tests/store/registry_conformance.h"
#include "tests/store/test_support_win32.h"
#include "tests/support/everyones_access_win32.h"

#include <aclapi.h>

#include <iterator>
#include <vector>

namespace vorn::testing {
namespace {

// Runs the Win32 registry binding on real keys: through the shared conformance suite, then in
// tests of view redirection, of a find, create and remove pass beside another vendor's key, of key
// permissions and of deleting a registry link. The registry outlives each test, so guard objects
// delete the test keys both when they are built and when they go out of scope, and remains of a
// run that broke off do not disturb the next. Several checks read keys back with plain Windows
// calls.
struct Win32Harness {
  Win32Registry win32;
  Win32Harness() { Clean(); }
  ~Win32Harness() { Clean(); }
  static void Clean() {
    for (const RegView view : {RegView::Own32, RegView::Native64}) DeleteTree(view, kTestRoot);
  }
  Registry& registry() { return win32; }

  // Denies everyone every access to the key (the deny lasts while the wineserver runs).
  void MakeUnopenable(RegView view, const std::string& path) {
    // The key must exist, and it is opened before the deny is set because Windows checks access
    // when a handle is opened. A failed ASSERT returns from this method only; the calling test
    // goes on with the failure recorded.
    const RegExpected<RegKey> opened = OpenLocalMachineKey(win32, path, view);
    ASSERT_EQ(opened.result(), kRegSuccess);
    ASSERT_TRUE(DenyEveryoneAccess(AsHkey(opened.value())));
  }
  // Denies everyone the write rights, as HKEY_LOCAL_MACHINE is to a standard user.
  void MakeReadOnly(RegView view, const std::string& path) {
    const RegExpected<RegKey> opened = OpenLocalMachineKey(win32, path, view);
    ASSERT_EQ(opened.result(), kRegSuccess);
    ASSERT_TRUE(DenyEveryoneWrite(AsHkey(opened.value())));
  }
};

// The tests come from the conformance header and are compiled with Win32Harness as their type
// parameter, so changing a member here can break code there.
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, RegistryConformance, ::testing::Types<Win32Harness>);

TEST(Win32Registry, OwnViewLandsUnderWow6432Node) {
  Win32Harness harness;
  ASSERT_EQ(CreateLocalMachineKey(harness.win32, TestPath("Landing"), RegView::Own32).result(), kRegSuccess);
  // The same key is named by its full place in the 64-bit view, which shows where the redirection
  // put it.
  EXPECT_EQ(OpenLocalMachineKey(harness.win32, std::string("Software\\Wow6432Node\\VornStoreConformance\\Landing"),
                                RegView::Native64)
                .result(),
            kRegSuccess);
  // The unredirected path must be absent from the 64-bit view; otherwise the key would be shared
  // by both views instead of redirected.
  EXPECT_EQ(OpenLocalMachineKey(harness.win32, TestPath("Landing"), RegView::Native64).result(), kRegFileNotFound);
}

// Cleans the two registration parents of both views around a test.
struct CleanRegistrations {
  CleanRegistrations() { Clean(); }
  ~CleanRegistrations() { Clean(); }
  static void Clean() {
    for (const RegView view : {RegView::Own32, RegView::Native64}) {
      // The whole parent goes, with the keys of any vendor below it, so these tests belong on a
      // disposable registry.
      DeleteTree(view, layout::kParent0404);
      DeleteTree(view, layout::kParent0500);
    }
  }
};

TEST(Win32Registry, FindCreateAndRemoveEndToEndLeaveOtherVendorsUntouched) {
  CleanRegistrations clean;
  // Takes the INI file away for the test and puts it back at the end, so whatever the pass writes
  // there is undone.
  PreservedFile rp1210("C:\\windows\\ZIVORN.ini");
  RegistrationEnvironment& env = WindowsRegistrationEnvironment();
  // Two variants cover each parent and each view once, not all four combinations.
  for (const RegistrationVariant* variant : {&kRegistration0404View32, &kRegistration0500View64}) {
    SCOPED_TRACE(variant->devicePath);
    const std::string other = std::string(variant->parentPath) + "\\Acme - Box";
    {
      const RegExpected<RegKey> created = CreateLocalMachineKey(env.registry, other, variant->view);
      ASSERT_EQ(created.result(), kRegSuccess);
      const RegKey& acme = created.value();
      // The name matches ours but the vendor does not, so this key must be neither found as ours
      // nor removed.
      ASSERT_EQ(acme.SetText("Name", "VORN"), kRegSuccess);
      ASSERT_EQ(acme.SetText("Vendor", "Acme"), kRegSuccess);
      ASSERT_EQ(acme.SetNumber("PortNum", 9), kRegSuccess);
      // Seven characters without a terminating zero, which a REG_SZ value may hold. The raw
      // SetValue is given the exact size, so a later rewrite that added a zero would show in the
      // comparison.
      const std::uint8_t bare[] = {'n', 'o', ' ', 'z', 'e', 'r', 'o'};
      ASSERT_EQ(env.registry.SetValue(acme.Raw(), "Bare", kRegSz, bare, sizeof bare), kRegSuccess);
      const std::uint8_t binary[] = {0, 1, 2, 0xFF};
      ASSERT_EQ(env.registry.SetValue(acme.Raw(), "Blob", 3, binary, sizeof binary), kRegSuccess);
    }
    // The snapshot holds name, type and raw bytes of each value, so the comparison after the
    // removal notices a changed type or length as well as changed text.
    const std::vector<RawValue> otherBefore = ReadAllValues(variant->view, other);
    ASSERT_EQ(otherBefore.size(), 5u);

    RegistrationKeys keys;
    const ObtainedRegistration obtained = FindOrCreateRegistration(env, *variant, keys);
    // A non-const reference can be bound although obtained is const, because its key member is
    // itself a reference. The RegKey lives elsewhere and has to outlive this use.
    RegKey& slot = obtained.key;
    ASSERT_TRUE(slot.IsOpen());
    EXPECT_TRUE(obtained.created);
    const bool api0404 = variant->api == ApiVersion::V0404;
    // Exact counts, read through a second handle: a value added to or dropped from a registration
    // means changing them.
    EXPECT_EQ(ReadAllValues(variant->view, variant->devicePath).size(), api0404 ? 38u : 12u);
    EXPECT_EQ(slot.ReadText("ProductVersion"), variant->apiVersionText);  // no driver library installed
    // On 64-bit Windows the 32-bit libraries are in syswow64 and the 64-bit ones in system32. No
    // separator is added here, so libraryFile has to begin with its own backslash.
    EXPECT_EQ(slot.ReadText("FunctionLibrary"),
              std::string(api0404 ? "C:\\windows\\syswow64" : "C:\\windows\\system32") + variant->libraryFile);
    ASSERT_EQ(slot.Close(), kRegSuccess);

    // Found again by its values; nothing written.
    RegistrationKeys again;
    // An empty RegistrationKeys is passed so that the key has to be found in the registry and not
    // in a slot left from the first call.
    const ObtainedRegistration found = FindOrCreateRegistration(env, *variant, again);
    EXPECT_TRUE(found.key.IsOpen());
    EXPECT_FALSE(found.created);
    // Closed before the removal, since Windows keeps a deleted key until the last handle to it is
    // closed.
    ASSERT_EQ(found.key.Close(), kRegSuccess);

    EXPECT_TRUE(RemoveRegistration(env.registry, *variant).empty());
    EXPECT_EQ(OpenLocalMachineKey(env.registry, variant->devicePath, variant->view).result(), kRegFileNotFound);
    EXPECT_EQ(ReadAllValues(variant->view, other), otherBefore);

    // With the other vendor's key gone too, a device key of ours and then the parent go.
    DeleteTree(variant->view, other);
    RegistrationKeys last;
    ASSERT_TRUE(FindOrCreateRegistration(env, *variant, last).created);
    // The returned struct was a temporary, so the open key is reached through the variant's
    // pointer to member into last.
    ASSERT_EQ((last.*variant->slot).Close(), kRegSuccess);
    EXPECT_TRUE(RemoveRegistration(env.registry, *variant).empty());
    // The first removal left the parent because the other vendor's key was in it; now nothing is
    // left below it and it must go as well.
    EXPECT_EQ(OpenLocalMachineKey(env.registry, variant->parentPath, variant->view).result(), kRegFileNotFound);
  }
}

// The ACEs of a key's DACL, and whether the DACL is protected from inheritance.
struct KeyAcl {
  // Stays false when the descriptor cannot be read or has no DACL. A missing DACL grants everyone
  // everything, so it must not look like an empty list of entries.
  bool readable = false;
  bool protectedDacl = false;
  struct Entry {
    BYTE type;
    BYTE flags;
    ACCESS_MASK mask;
    WELL_KNOWN_SID_TYPE who;  // WinNullSid when none of the four below
  };
  std::vector<Entry> entries;
};

KeyAcl ReadKeyAcl(HKEY key) {
  KeyAcl acl;
  // The first call passes no buffer and only learns the size; a size still 0 afterwards means that
  // the query itself failed.
  DWORD size = 0;
  ::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || ::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, buffer.data(), &size) != ERROR_SUCCESS) {
    return acl;
  }
  // The DACL and its entries are read in place inside buffer, so buffer has to live until the loop
  // has copied them.
  const PSECURITY_DESCRIPTOR descriptor = buffer.data();
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorControl(descriptor, &control, &revision) ||
      !::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || dacl == nullptr) {
    return acl;
  }
  acl.readable = true;
  acl.protectedDacl = (control & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    // A skipped entry shortens the list, which the size check in the test then reports.
    if (!::GetAce(dacl, i, &raw)) continue;
    const auto* header = static_cast<ACE_HEADER*>(raw);
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(raw);  // deny ACEs have the same layout
    const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    WELL_KNOWN_SID_TYPE who = WinNullSid;
    for (const WELL_KNOWN_SID_TYPE known :
         {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinBuiltinUsersSid, WinWorldSid}) {
      if (::IsWellKnownSid(sid, known)) who = known;
    }
    acl.entries.push_back({header->AceType, header->AceFlags, allowed->Mask, who});
  }
  return acl;
}

// Any allowed right counts, whatever the mask, and deny entries do not. An unreadable ACL also
// gives false, so check readable first.
bool GrantsEveryone(const KeyAcl& acl) {
  for (const KeyAcl::Entry& entry : acl.entries) {
    if (entry.who == WinWorldSid && entry.type == ACCESS_ALLOWED_ACE_TYPE) return true;
  }
  return false;
}

// A registration created below a parent that everyone may write carries
// SYSTEM and Administrators full control, Users read, and nothing inherited.
TEST(Win32Registry, ARegistrationHasItsOwnPermissionsWhateverItsParentGrants) {
  CleanRegistrations clean;
  PreservedFile rp1210("C:\\windows\\ZIVORN.ini");
  RegistrationEnvironment& env = WindowsRegistrationEnvironment();
  for (const RegistrationVariant* variant : {&kRegistration0404View32, &kRegistration0500View64}) {
    SCOPED_TRACE(variant->devicePath);
    const RegExpected<RegKey> parent = CreateLocalMachineKey(env.registry, variant->parentPath, variant->view);
    ASSERT_EQ(parent.result(), kRegSuccess);
    EXPECT_TRUE(ReadKeyAcl(AsHkey(parent.value())).protectedDacl) << "a parent we create is ours too";
    ASSERT_TRUE(OpenToEveryone(AsHkey(parent.value())));

    // (Wine's registry does not pass a parent's entries on to a new key as
    // Windows does; what is checked is that ours holds exactly its own.)
    RegistrationKeys keys;
    const ObtainedRegistration obtained = FindOrCreateRegistration(env, *variant, keys);
    ASSERT_TRUE(obtained.key.IsOpen());
    // Only a key created by this call can show the permissions given at creation; a key that was
    // found would prove nothing.
    ASSERT_TRUE(obtained.created);
    const KeyAcl acl = ReadKeyAcl(AsHkey(obtained.key));
    ASSERT_TRUE(acl.readable);
    EXPECT_TRUE(acl.protectedDacl);
    EXPECT_FALSE(GrantsEveryone(acl));
    // Compared by position, so the order counts too. An entry taken over from the parent would
    // carry INHERITED_ACE in its flags and fail the comparison.
    const KeyAcl::Entry expected[] = {
        {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS, WinLocalSystemSid},
        {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS,
         WinBuiltinAdministratorsSid},
        {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, KEY_READ, WinBuiltinUsersSid},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(acl.entries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      EXPECT_EQ(acl.entries[i].type, expected[i].type) << i;
      EXPECT_EQ(acl.entries[i].flags, expected[i].flags) << i;
      EXPECT_EQ(acl.entries[i].mask, expected[i].mask) << i;
      EXPECT_EQ(acl.entries[i].who, expected[i].who) << i;
    }
    ASSERT_EQ(obtained.key.Close(), kRegSuccess);
  }
}

// A registry link where a key of ours was: removing it removes the link, and
// the key it points to (someone else's) stays.
TEST(Win32Registry, DeletingALinkKeepsWhatItPointsTo) {
  Win32Harness harness;
  const RegExpected<RegKey> target = CreateLocalMachineKey(harness.win32, TestPath("Target"), RegView::Native64);
  ASSERT_EQ(target.result(), kRegSuccess);
  ASSERT_EQ(target.value().SetText("Kept", "yes"), kRegSuccess);
  const RegExpected<RegKey> root = OpenLocalMachineKey(harness.win32, kTestRoot, RegView::Native64);
  ASSERT_EQ(root.result(), kRegSuccess);

  HKEY link = nullptr;
  // KEY_CREATE_LINK is needed to make the key a link, and the returned handle is to the link
  // itself, so the value below is set on it and not on the target.
  ASSERT_EQ(::RegCreateKeyExA(AsHkey(root.value()), "Link", 0, nullptr, REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK,
                              KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr),
            ERROR_SUCCESS);
  // A link needs the kernel's name for the key, where \Registry\Machine is HKEY_LOCAL_MACHINE. The
  // size passed below leaves out the terminating zero, as a link target is stored without one.
  const std::wstring to = L"\\Registry\\Machine\\Software\\VornStoreConformance\\Target";
  const LSTATUS linked =
      ::RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(to.data()),
                       static_cast<DWORD>(to.size() * sizeof(wchar_t)));
  ::RegCloseKey(link);
  // Checked only after the handle is closed, so a failure does not leave it open.
  ASSERT_EQ(linked, ERROR_SUCCESS);
  // The link leads to the target.
  const RegExpected<RegKey> through = OpenLocalMachineKey(harness.win32, TestPath("Link"), RegView::Native64);
  ASSERT_EQ(through.result(), kRegSuccess);
  ASSERT_EQ(through.value().ReadText("Kept"), "yes");

  EXPECT_EQ(root.value().DeleteSubKey("Link"), kRegSuccess);
  HKEY gone = nullptr;
  // REG_OPTION_OPEN_LINK opens the link without following it. Without the option, a link left
  // behind with its target deleted would also give ERROR_FILE_NOT_FOUND and look removed.
  EXPECT_EQ(::RegOpenKeyExA(AsHkey(root.value()), "Link", REG_OPTION_OPEN_LINK, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  const RegExpected<RegKey> kept = OpenLocalMachineKey(harness.win32, TestPath("Target"), RegView::Native64);
  ASSERT_EQ(kept.result(), kRegSuccess);
  EXPECT_EQ(kept.value().ReadText("Kept"), "yes");
}

}  // namespace
}  // namespace vorn::testing
