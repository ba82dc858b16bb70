#pragma once
// What the system relies on of a registry binding, checked the same way on the
// in-memory registry (native) and on Wine's real registry (Win32 binding), so
// the tests that run on the former stand for the latter.
//
// A harness type provides: Registry& registry(); void MakeUnopenable(RegView,
// const std::string& path); and cleans up everything below kTestRoot in both
// views when constructed and destroyed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "store/registry.h"

namespace vorn::testing {

inline constexpr char kTestRoot[] = "Software\\VornStoreConformance";

inline std::string TestPath(const std::string& below) { return std::string(kTestRoot) + "\\" + below; }

template <typename Harness>
class RegistryConformance : public ::testing::Test {
 protected:
  Harness harness_;
  Registry& registry() { return harness_.registry(); }

  RegKey Create(RegView view, const std::string& below) {
    RegKey key;
    EXPECT_EQ(CreateLocalMachineKey(registry(), TestPath(below), view, &key), kRegSuccess) << below;
    return key;
  }
  RegStatus Open(RegView view, const std::string& below, RegKey* key) {
    return OpenLocalMachineKey(registry(), TestPath(below), view, key);
  }
  void SetRaw(const RegKey& key, const char* name, std::uint32_t type, const std::vector<std::uint8_t>& data) {
    ASSERT_EQ(registry().SetValue(key.Raw(), name, type, data.data(), data.size()), kRegSuccess);
  }
};

TYPED_TEST_SUITE_P(RegistryConformance);

TYPED_TEST_P(RegistryConformance, ViewsAreKeptApart) {
  RegKey own = this->Create(RegView::Own32, "OnlyOwn");
  ASSERT_EQ(own.SetText("Where", "own"), kRegSuccess);
  RegKey other;
  EXPECT_EQ(this->Open(RegView::Native64, "OnlyOwn", &other), kRegFileNotFound);
  EXPECT_FALSE(other.IsOpen());
  RegKey native = this->Create(RegView::Native64, "OnlyOwn");
  EXPECT_FALSE(native.ReadText("Where").has_value());
  // A sub-key reached through an open key lies in that key's view.
  RegKey root;
  ASSERT_EQ(OpenLocalMachineKey(this->registry(), kTestRoot, RegView::Own32, &root), kRegSuccess);
  RegKey child;
  ASSERT_EQ(root.OpenSubKey("OnlyOwn", RegView::Own32, &child), kRegSuccess);
  EXPECT_EQ(child.ReadText("Where"), "own");
}

TYPED_TEST_P(RegistryConformance, NamesIgnoreCaseAndSubKeysEnumerateSorted) {
  for (const char* name : {"beta", "Alpha", "GAMMA", "alpha2"}) this->Create(RegView::Own32, std::string("Sorted\\") + name);
  RegKey parent;
  ASSERT_EQ(this->Open(RegView::Own32, "SORTED", &parent), kRegSuccess);
  std::vector<std::string> names;
  std::string name;
  std::uint32_t index = 0;
  RegStatus status;
  while ((status = parent.SubKeyName(index++, &name)) == kRegSuccess) names.push_back(name);
  EXPECT_EQ(status, kRegNoMoreItems);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha2", "beta", "GAMMA"}));

  ASSERT_EQ(parent.SetText("MixedCase", "first"), kRegSuccess);
  ASSERT_EQ(parent.SetText("MIXEDCASE", "second"), kRegSuccess);
  EXPECT_EQ(parent.ReadText("mixedcase"), "second");
}

TYPED_TEST_P(RegistryConformance, ReadersStayWithinTheStoredData) {
  RegKey key = this->Create(RegView::Own32, "Readers");
  struct TextCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::optional<std::string> expected;
  };
  const std::vector<std::uint8_t> longest(kRegTextCapacity - 1, 'x');
  std::vector<std::uint8_t> fits = longest;
  fits.push_back(0);
  std::vector<std::uint8_t> tooLong = fits;
  tooLong.insert(tooLong.begin(), 'x');
  const TextCase texts[] = {
      {"WithZero", kRegSz, {'V', 'O', 'R', 'N', 0}, "VORN"},
      // Stored without a zero, the bytes are the text. Binary here: Wine's
      // RegQueryValueExA adds a zero to REG_SZ data stored without one.
      {"WithoutZero", 3, {'V', 'O', 'R', 'N'}, "VORN"},
      {"ZeroInside", kRegSz, {'a', 'b', 0, 'c', 'd', 0}, "ab"},
      {"NumberAsText", kRegDword, {'1', '2', 0, 0}, "12"},
      {"Longest", kRegSz, fits, std::string(longest.begin(), longest.end())},
      {"TooLong", kRegSz, tooLong, std::nullopt},
  };
  for (const TextCase& c : texts) this->SetRaw(key, c.name, c.type, c.data);
  for (const TextCase& c : texts) EXPECT_EQ(key.ReadText(c.name), c.expected) << c.name;
  RegStatus status = kRegSuccess;
  EXPECT_FALSE(key.ReadText("Missing", &status).has_value());
  EXPECT_EQ(status, kRegFileNotFound);

  struct NumberCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::optional<std::uint32_t> expected;
  };
  const NumberCase numbers[] = {
      {"Dword", kRegDword, {0x58, 0x1B, 0, 0}, 7000u},
      {"Short", kRegDword, {1, 2, 3}, std::nullopt},
      {"LongBinary", 3, {1, 0, 0, 0x80, 9, 9, 9, 9}, 0x80000001u},
      {"TextAsNumber", kRegSz, {'a', 'b', 'c', 'd', 0}, 0x64636261u},
      {"Biggest", 3, std::vector<std::uint8_t>(kRegNumberCapacity, 1), 0x01010101u},
      {"TooBig", 3, std::vector<std::uint8_t>(kRegNumberCapacity + 1, 1), std::nullopt},
  };
  for (const NumberCase& c : numbers) this->SetRaw(key, c.name, c.type, c.data);
  for (const NumberCase& c : numbers) EXPECT_EQ(key.ReadNumber(c.name), c.expected) << c.name;
}

TYPED_TEST_P(RegistryConformance, WritersStoreTextWithZeroAndNumbersLittleEndian) {
  RegKey key = this->Create(RegView::Native64, "Writers");
  ASSERT_EQ(key.SetText("Text", "192.168.1.1"), kRegSuccess);
  ASSERT_EQ(key.SetNumber("Number", 0x01020304), kRegSuccess);
  std::vector<std::uint8_t> data;
  ASSERT_EQ(this->registry().QueryValue(key.Raw(), "Text", 100, &data), kRegSuccess);
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string("192.168.1.1", 12));
  ASSERT_EQ(this->registry().QueryValue(key.Raw(), "Number", 100, &data), kRegSuccess);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(this->registry().QueryValue(key.Raw(), "Text", 5, &data), kRegMoreData);

  RegKey none;
  EXPECT_EQ(none.SetText("Text", "x"), kRegInvalidHandle);
  EXPECT_EQ(none.SetNumber("Number", 1), kRegInvalidHandle);
  EXPECT_EQ(none.Close(), kRegInvalidHandle);
}

TYPED_TEST_P(RegistryConformance, DeletesNeedAnEmptyKeyAndLeaveStaleHandles) {
  for (const RegView view : {RegView::Own32, RegView::Native64}) {
    RegKey parent = this->Create(view, "Deleting");
    RegKey child = this->Create(view, "Deleting\\Child");
    RegKey grandchild = this->Create(view, "Deleting\\Child\\Grandchild");
    grandchild.Close();
    EXPECT_EQ(parent.DeleteSubKey("Child"), kRegAccessDenied);
    EXPECT_EQ(this->registry().DeleteKeyByPath(TestPath("Deleting\\Child"), view), kRegAccessDenied);
    ASSERT_EQ(child.DeleteSubKey("Grandchild"), kRegSuccess);

    // Deleted while open: the handle goes stale and the key cannot be opened again.
    ASSERT_EQ(parent.DeleteSubKey("Child"), kRegSuccess);
    EXPECT_NE(child.SetText("Late", "x"), kRegSuccess);
    RegKey again;
    EXPECT_EQ(parent.OpenSubKey("Child", view, &again), kRegFileNotFound);
    EXPECT_FALSE(again.IsOpen());

    parent.Close();
    EXPECT_EQ(this->registry().DeleteKeyByPath(TestPath("Deleting"), view), kRegSuccess);
    EXPECT_EQ(this->Open(view, "Deleting", &again), kRegFileNotFound);
  }
}

TYPED_TEST_P(RegistryConformance, UnopenableKeyFailsWithAccessDeniedButCanBeDeleted) {
  this->Create(RegView::Own32, "Locked\\Before");
  this->Create(RegView::Own32, "Locked\\Denied");
  this->harness_.MakeUnopenable(RegView::Own32, TestPath("Locked\\Denied"));
  RegKey parent;
  ASSERT_EQ(this->Open(RegView::Own32, "Locked", &parent), kRegSuccess);
  RegKey denied;
  EXPECT_EQ(parent.OpenSubKey("Denied", RegView::Own32, &denied), kRegAccessDenied);
  EXPECT_FALSE(denied.IsOpen());
  std::string name;
  EXPECT_EQ(parent.SubKeyName(1, &name), kRegSuccess);
  EXPECT_EQ(name, "Denied");
  EXPECT_EQ(parent.DeleteSubKey("Denied"), kRegSuccess);
}

REGISTER_TYPED_TEST_SUITE_P(RegistryConformance, ViewsAreKeptApart, NamesIgnoreCaseAndSubKeysEnumerateSorted,
                            ReadersStayWithinTheStoredData, WritersStoreTextWithZeroAndNumbersLittleEndian,
                            DeletesNeedAnEmptyKeyAndLeaveStaleHandles,
                            UnopenableKeyFailsWithAccessDeniedButCanBeDeleted);

}  // namespace vorn::testing
