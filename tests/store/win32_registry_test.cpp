// The Win32 registry binding against Wine's real registry, in both views, and
// a find / remove pass end to end on it.

#include <aclapi.h>

#include "store/registration_maintenance.h"
#include "store/windows_environment.h"
#include "tests/store/registry_conformance.h"
#include "tests/store/win32_test_support.h"

namespace vorn::testing {
namespace {

// The constructor and the destructor both clean, so keys left by a run that was cut short cannot
// reach the next test, and a finished test leaves none behind.
struct Win32Harness {
  Win32Registry win32;
  Win32Harness() { Clean(); }
  ~Win32Harness() { Clean(); }
  static void Clean() {
    // Both views are cleared because a test may write in either one; clearing one would leave keys
    // of the other in place.
    for (const RegView view : {RegView::Own32, RegView::Native64}) DeleteTree(view, kTestRoot);
  }
  Registry& registry() { return win32; }

  // Denies everyone every access to the key (the deny lasts while the wineserver runs).
  void MakeUnopenable(RegView view, const std::string& path) {
    RegKey key;
    // The key must already exist. A failed ASSERT only returns from this function, so the calling
    // test goes on with the key still openable.
    ASSERT_EQ(OpenLocalMachineKey(win32, path, view, &key), kRegSuccess);
    EXPLICIT_ACCESS_A deny{};
    deny.grfAccessPermissions = KEY_ALL_ACCESS;
    deny.grfAccessMode = DENY_ACCESS;
    // The deny stays on this one key; keys created below it do not take it on.
    deny.grfInheritance = NO_INHERITANCE;
    // A writable array because the trustee builder takes a non-const string. The trustee keeps
    // only the pointer, so the array must live until SetEntriesInAclA has read it.
    char everyone[] = "EVERYONE";
    BuildTrusteeWithNameA(&deny.Trustee, everyone);
    PACL acl = nullptr;
    // No old list is passed in, so the new one holds the deny alone rather than adding it to what
    // the key had.
    ASSERT_EQ(SetEntriesInAclA(1, &deny, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
    // SetEntriesInAclA allocates the list with LocalAlloc. The descriptor only points to it, so it
    // is freed at the end of the function, after RegSetKeySecurity, and also when an ASSERT below
    // returns early.
    const std::unique_ptr<ACL, decltype(&LocalFree)> ownedAcl(acl, &LocalFree);
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    ASSERT_EQ(RegSetKeySecurity(AsHkey(key), DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, RegistryConformance, ::testing::Types<Win32Harness>);

TEST(Win32Registry, OwnViewLandsUnderWow6432Node) {
  Win32Harness harness;
  RegKey own;
  ASSERT_EQ(CreateLocalMachineKey(harness.win32, TestPath("Landing"), RegView::Own32, &own), kRegSuccess);
  RegKey seen;
  EXPECT_EQ(OpenLocalMachineKey(harness.win32, std::string("Software\\Wow6432Node\\VornStoreConformance\\Landing"),
                                RegView::Native64, &seen),
            kRegSuccess);
  // The same path in the 64-bit view must be missing. If the binding ignored the view, the key
  // would show up here.
  EXPECT_EQ(OpenLocalMachineKey(harness.win32, TestPath("Landing"), RegView::Native64, &seen), kRegFileNotFound);
}

// Cleans the two registration parents of both views around a test.
struct CleanRegistrations {
  CleanRegistrations() { Clean(); }
  ~CleanRegistrations() { Clean(); }
  // Each parent is cleared in both views, although the test pairs 0404 with the 32-bit view and
  // 0500 with the 64-bit one, so a key written to the wrong view goes too.
  static void Clean() {
    for (const RegView view : {RegView::Own32, RegView::Native64}) {
      DeleteTree(view, layout::kParent0404);
      DeleteTree(view, layout::kParent0500);
    }
  }
};

TEST(Win32Registry, FindCreateAndRemoveEndToEndLeaveOtherVendorsUntouched) {
  // Declared first, so it is destroyed last: the final cleaning runs after the other locals of the
  // test are gone.
  CleanRegistrations clean;
  PreservedFile rp1210("C:\\windows\\ZIVORN.ini");
  RegistrationEnvironment& env = WindowsRegistrationEnvironment();
  for (const RegistrationVariant* variant : {&kRegistration0404View32, &kRegistration0500View64}) {
    SCOPED_TRACE(variant->devicePath);
    const std::string other = std::string(variant->parentPath) + "\\Acme - Box";
    {
      RegKey acme;
      ASSERT_EQ(CreateLocalMachineKey(env.registry, other, variant->view, &acme), kRegSuccess);
      // Same Name as our device but another Vendor, so a search that went by Name alone would
      // wrongly take this key for ours.
      acme.SetText("Name", "VORN");
      acme.SetText("Vendor", "Acme");
      acme.SetNumber("PortNum", 9);
      // Seven characters with no terminating zero, which the registry accepts as text; they must
      // come through byte for byte.
      const std::uint8_t bare[] = {'n', 'o', ' ', 'z', 'e', 'r', 'o'};
      env.registry.SetValue(acme.Raw(), "Bare", kRegSz, bare, sizeof bare);
      const std::uint8_t binary[] = {0, 1, 2, 0xFF};
      // Type 3 is REG_BINARY. The bytes include 0 and 0xFF, which handling the data as text could
      // cut short or change.
      env.registry.SetValue(acme.Raw(), "Blob", 3, binary, sizeof binary);
    }
    const std::vector<RawValue> otherBefore = ReadAllValues(variant->view, other);
    // Name, Vendor, PortNum, Bare and Blob make five. The check keeps the later comparison from
    // passing on two empty lists.
    ASSERT_EQ(otherBefore.size(), 5u);

    RegistrationKeys keys;
    int fresh = 0;
    RegKey& slot = FindOrCreateRegistration(env, *variant, keys, fresh);
    ASSERT_TRUE(slot.IsOpen());
    // The counter started at 0, so 1 means that this call created the registration and did not
    // adopt Acme's key.
    EXPECT_EQ(fresh, 1);
    const bool api0404 = variant->api == ApiVersion::V0404;
    EXPECT_EQ(ReadAllValues(variant->view, variant->devicePath).size(), api0404 ? 38u : 12u);
    EXPECT_EQ(slot.ReadText("ProductVersion"), variant->apiVersionText);  // no driver library installed
    // On 64-bit Windows the 32-bit libraries lie in syswow64 and the 64-bit ones in system32, so
    // the expected folder follows the variant.
    EXPECT_EQ(slot.ReadText("FunctionLibrary"),
              std::string(api0404 ? "C:\\windows\\syswow64" : "C:\\windows\\system32") + variant->libraryFile);
    slot.Close();

    // Found again by its values; nothing written.
    RegistrationKeys again;
    // A counter of its own, since `fresh` already stands at 1; staying at 0 shows that the second
    // call created nothing.
    int freshAgain = 0;
    EXPECT_TRUE(FindOrCreateRegistration(env, *variant, again, freshAgain).IsOpen());
    EXPECT_EQ(freshAgain, 0);
    (again.*variant->slot).Close();

    RemoveRegistration(env.registry, *variant);
    RegKey probe;
    EXPECT_EQ(OpenLocalMachineKey(env.registry, variant->devicePath, variant->view, &probe), kRegFileNotFound);
    // Acme's key lies under the same parent, so this also shows that the parent outlived the
    // removal of our key.
    EXPECT_EQ(ReadAllValues(variant->view, other), otherBefore);

    // With the other vendor's key gone too, a device key of ours and then the parent go.
    DeleteTree(variant->view, other);
    RegistrationKeys last;
    FindOrCreateRegistration(env, *variant, last, fresh);
    (last.*variant->slot).Close();
    RemoveRegistration(env.registry, *variant);
    // Our key was the last one below the parent, so this time removing it must take the parent
    // away as well.
    EXPECT_EQ(OpenLocalMachineKey(env.registry, variant->parentPath, variant->view, &probe), kRegFileNotFound);
  }
}

}  // namespace
}  // namespace vorn::testing
