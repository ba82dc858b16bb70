// The Win32 registry binding against Wine's real registry, in both views, and
// a find / remove pass end to end on it.

#include "store/registration_maintenance.h"
#include "store/windows_environment_win32.h"
#include "tests/store/registry_conformance.h"
#include "tests/store/test_support_win32.h"
#include "tests/support/deny_access_win32.h"

namespace vorn::testing {
namespace {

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

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, RegistryConformance, ::testing::Types<Win32Harness>);

TEST(Win32Registry, OwnViewLandsUnderWow6432Node) {
  Win32Harness harness;
  ASSERT_EQ(CreateLocalMachineKey(harness.win32, TestPath("Landing"), RegView::Own32).result(), kRegSuccess);
  EXPECT_EQ(OpenLocalMachineKey(harness.win32, std::string("Software\\Wow6432Node\\VornStoreConformance\\Landing"),
                                RegView::Native64)
                .result(),
            kRegSuccess);
  EXPECT_EQ(OpenLocalMachineKey(harness.win32, TestPath("Landing"), RegView::Native64).result(), kRegFileNotFound);
}

// Cleans the two registration parents of both views around a test.
struct CleanRegistrations {
  CleanRegistrations() { Clean(); }
  ~CleanRegistrations() { Clean(); }
  static void Clean() {
    for (const RegView view : {RegView::Own32, RegView::Native64}) {
      DeleteTree(view, layout::kParent0404);
      DeleteTree(view, layout::kParent0500);
    }
  }
};

TEST(Win32Registry, FindCreateAndRemoveEndToEndLeaveOtherVendorsUntouched) {
  CleanRegistrations clean;
  PreservedFile rp1210("C:\\windows\\ZIVORN.ini");
  RegistrationEnvironment& env = WindowsRegistrationEnvironment();
  for (const RegistrationVariant* variant : {&kRegistration0404View32, &kRegistration0500View64}) {
    SCOPED_TRACE(variant->devicePath);
    const std::string other = std::string(variant->parentPath) + "\\Acme - Box";
    {
      const RegExpected<RegKey> created = CreateLocalMachineKey(env.registry, other, variant->view);
      ASSERT_EQ(created.result(), kRegSuccess);
      const RegKey& acme = created.value();
      ASSERT_EQ(acme.SetText("Name", "VORN"), kRegSuccess);
      ASSERT_EQ(acme.SetText("Vendor", "Acme"), kRegSuccess);
      ASSERT_EQ(acme.SetNumber("PortNum", 9), kRegSuccess);
      const std::uint8_t bare[] = {'n', 'o', ' ', 'z', 'e', 'r', 'o'};
      ASSERT_EQ(env.registry.SetValue(acme.Raw(), "Bare", kRegSz, bare, sizeof bare), kRegSuccess);
      const std::uint8_t binary[] = {0, 1, 2, 0xFF};
      ASSERT_EQ(env.registry.SetValue(acme.Raw(), "Blob", 3, binary, sizeof binary), kRegSuccess);
    }
    const std::vector<RawValue> otherBefore = ReadAllValues(variant->view, other);
    ASSERT_EQ(otherBefore.size(), 5u);

    RegistrationKeys keys;
    const ObtainedRegistration obtained = FindOrCreateRegistration(env, *variant, keys);
    RegKey& slot = obtained.key;
    ASSERT_TRUE(slot.IsOpen());
    EXPECT_TRUE(obtained.created);
    const bool api0404 = variant->api == ApiVersion::V0404;
    EXPECT_EQ(ReadAllValues(variant->view, variant->devicePath).size(), api0404 ? 38u : 12u);
    EXPECT_EQ(slot.ReadText("ProductVersion"), variant->apiVersionText);  // no driver library installed
    EXPECT_EQ(slot.ReadText("FunctionLibrary"),
              std::string(api0404 ? "C:\\windows\\syswow64" : "C:\\windows\\system32") + variant->libraryFile);
    ASSERT_EQ(slot.Close(), kRegSuccess);

    // Found again by its values; nothing written.
    RegistrationKeys again;
    const ObtainedRegistration found = FindOrCreateRegistration(env, *variant, again);
    EXPECT_TRUE(found.key.IsOpen());
    EXPECT_FALSE(found.created);
    ASSERT_EQ(found.key.Close(), kRegSuccess);

    EXPECT_TRUE(RemoveRegistration(env.registry, *variant).empty());
    EXPECT_EQ(OpenLocalMachineKey(env.registry, variant->devicePath, variant->view).result(), kRegFileNotFound);
    EXPECT_EQ(ReadAllValues(variant->view, other), otherBefore);

    // With the other vendor's key gone too, a device key of ours and then the parent go.
    DeleteTree(variant->view, other);
    RegistrationKeys last;
    ASSERT_TRUE(FindOrCreateRegistration(env, *variant, last).created);
    ASSERT_EQ((last.*variant->slot).Close(), kRegSuccess);
    EXPECT_TRUE(RemoveRegistration(env.registry, *variant).empty());
    EXPECT_EQ(OpenLocalMachineKey(env.registry, variant->parentPath, variant->view).result(), kRegFileNotFound);
  }
}

}  // namespace
}  // namespace vorn::testing
