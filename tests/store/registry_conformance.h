/*
 * Runs one set of typed tests against whichever registry a harness supplies. The tests build keys
 * below a common root through the fixture's helpers, then check result codes, stored bytes and
 * handle behaviour through both RegKey and the raw Registry calls. Nothing runs from this header
 * alone: a test file has to instantiate the suite with its harness type. Since the fixture owns
 * the harness, the keys a test body holds are closed before the harness is destroyed, and a
 * harness may check then for keys left open.
 */
#pragma once
// What the system relies on of a registry binding, checked the same way on the
// in-memory registry (native) and on Wine's real registry (Win32 binding), so
// the tests that run on the former stand for the latter.
//
// A harness type provides: Registry& registry(); void MakeUnopenable(RegView,
// const std::string& path); void MakeReadOnly(RegView, const std::string&
// path) (write rights denied to everyone); and cleans up everything below kTestRoot in both
// views when constructed and destroyed.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/registry.h"
#include "tests/support/windows_status_printer.h"

namespace vorn::testing {

// The tests keep their keys below this path, which lets a harness clean up by deleting this one
// tree.
inline constexpr char kTestRoot[] = "Software\\VornStoreConformance";

inline std::string TestPath(const std::string& below) { return std::string(kTestRoot) + "\\" + below; }

template <typename Harness>
class RegistryConformance : public ::testing::Test {
 protected:
  Harness harness_;
  Registry& registry() { return harness_.registry(); }

  // A failed creation is reported by the expectation, and value() then throws, so the test ends
  // there instead of going on with an unusable key.
  RegKey Create(RegView view, const std::string& below) {
    RegExpected<RegKey> created = CreateLocalMachineKey(registry(), TestPath(below), view);
    EXPECT_EQ(created.result(), kRegSuccess) << below;
    return std::move(created.value());
  }
  // Asks for write access by default, so a test about reading rights has to pass KeyAccess::Read
  // itself.
  RegExpected<RegKey> Open(RegView view, const std::string& below, KeyAccess access = KeyAccess::Write) {
    return OpenLocalMachineKey(registry(), TestPath(below), view, access);
  }
  // Stores the bytes and type exactly as given, which allows data that SetText and SetNumber would
  // not produce, such as text without its zero. A failed assertion leaves this helper but not the
  // test that called it.
  void SetRaw(const RegKey& key, const char* name, std::uint32_t type, const std::vector<std::uint8_t>& data) {
    ASSERT_EQ(registry().SetValue(key.Raw(), name, type, data.data(), data.size()), kRegSuccess);
  }
};

TYPED_TEST_SUITE_P(RegistryConformance);

TYPED_TEST_P(RegistryConformance, ViewsAreKeptApart) {
  // The same path is used in both views: first it must be absent from the other view, then it must
  // exist there as a separate key without the value.
  RegKey own = this->Create(RegView::Own32, "OnlyOwn");
  ASSERT_EQ(own.SetText("Where", "own"), kRegSuccess);
  const RegExpected<RegKey> other = this->Open(RegView::Native64, "OnlyOwn");
  EXPECT_EQ(other.result(), kRegFileNotFound);
  EXPECT_THROW(static_cast<void>(other.value()), std::logic_error) << "a failure hands out no key";
  RegKey native = this->Create(RegView::Native64, "OnlyOwn");
  EXPECT_FALSE(native.ReadText("Where").has_value());
  // A sub-key reached through an open key lies in that key's view.
  const RegExpected<RegKey> root = OpenLocalMachineKey(this->registry(), kTestRoot, RegView::Own32);
  ASSERT_EQ(root.result(), kRegSuccess);
  const RegExpected<RegKey> child = root.value().OpenSubKey("OnlyOwn", RegView::Own32);
  ASSERT_EQ(child.result(), kRegSuccess);
  EXPECT_EQ(child.value().ReadText("Where"), "own");
}

TYPED_TEST_P(RegistryConformance, NamesIgnoreCaseAndSubKeysEnumerateSorted) {
  // Created out of order on purpose. A sort that minds case would put GAMMA before alpha2, so the
  // expected order shows that case is ignored.
  for (const char* name : {"beta", "Alpha", "GAMMA", "alpha2"})
    this->Create(RegView::Own32, std::string("Sorted\\") + name);
  const RegExpected<RegKey> opened = this->Open(RegView::Own32, "SORTED");
  ASSERT_EQ(opened.result(), kRegSuccess);
  const RegKey& parent = opened.value();
  std::vector<std::string> names;
  const RegResult end = parent.EnumSubKeys([&](const std::string& name) {
    names.push_back(name);
    return SubKeyStep::Next;
  });
  // A full walk ends with kRegNoMoreItems, not with success. Success is kept for a walk the
  // visitor stopped.
  EXPECT_EQ(end, kRegNoMoreItems);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha2", "beta", "GAMMA"}));
  // A walk that stops is told apart from one that ran out, and visits no further.
  names.clear();
  const RegResult stopped = parent.EnumSubKeys([&](const std::string& name) {
    names.push_back(name);
    // The key that stops the walk has already been visited, so it is the last name in the list.
    return name == "alpha2" ? SubKeyStep::Stop : SubKeyStep::Next;
  });
  EXPECT_EQ(stopped, kRegSuccess);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha2"}));
  // The walk of no key fails as its enumeration does.
  EXPECT_EQ(RegKey().EnumSubKeys([](const std::string&) { return SubKeyStep::Next; }), kRegInvalidHandle);

  // Both spellings name one value, so the second write replaces the first.
  ASSERT_EQ(parent.SetText("MixedCase", "first"), kRegSuccess);
  ASSERT_EQ(parent.SetText("MIXEDCASE", "second"), kRegSuccess);
  EXPECT_EQ(parent.ReadText("mixedcase"), "second");
}

// Covers the limits of the readers. ReadText ends at the first zero or at the end of the data, and
// ReadNumber takes the first four bytes as little-endian. Neither minds the stored type, but both
// give nothing when the data exceeds their capacity.
TYPED_TEST_P(RegistryConformance, ReadersStayWithinTheStoredData) {
  RegKey key = this->Create(RegView::Own32, "Readers");
  struct TextCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::optional<std::string> expected;
  };
  // One byte is left for the zero, so "fits" fills the capacity exactly and "tooLong" passes it by
  // one.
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
  // All values are written before the first is read, so one left over from an earlier read would
  // show up under the wrong name.
  for (const TextCase& c : texts) this->SetRaw(key, c.name, c.type, c.data);
  for (const TextCase& c : texts) EXPECT_EQ(key.ReadText(c.name), c.expected) << c.name;
  EXPECT_FALSE(key.ReadText("Missing").has_value());
  EXPECT_EQ(key.ReadValue("Missing", kRegTextCapacity).result(), kRegFileNotFound);
  EXPECT_EQ(key.ReadValue("NumberAsText", kRegTextCapacity).value().type, kRegDword) << "the stored type comes along";

  struct NumberCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::optional<std::uint32_t> expected;
  };
  // The bytes 58 1B 00 00 make 0x1B58, which is 7000. Three bytes are too few for a number, while
  // eight are accepted and the last four ignored.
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
  const RegExpected<RegValue> text = this->registry().QueryValue(key.Raw(), "Text", 100);
  ASSERT_EQ(text.result(), kRegSuccess);
  EXPECT_EQ(text.value().type, kRegSz);
  // The count of 12 takes in the 11 characters and the closing zero, which the writer has to store
  // too.
  EXPECT_EQ(std::string(text.value().data.begin(), text.value().data.end()), std::string("192.168.1.1", 12));
  const RegExpected<RegValue> number = this->registry().QueryValue(key.Raw(), "Number", 100);
  ASSERT_EQ(number.result(), kRegSuccess);
  EXPECT_EQ(number.value().type, kRegDword);
  // The lowest byte comes first, so 0x01020304 is stored as 4, 3, 2, 1.
  EXPECT_EQ(number.value().data, (std::vector<std::uint8_t>{4, 3, 2, 1}));
  // The stored text needs 12 bytes and five are allowed. The query must fail as a whole, not
  // return the first five.
  const RegExpected<RegValue> cut = this->registry().QueryValue(key.Raw(), "Text", 5);
  EXPECT_EQ(cut.result(), kRegMoreData);
  EXPECT_THROW(static_cast<void>(cut.value()), std::logic_error) << "a read too large hands out no data";

  // A key that was not opened reports an invalid handle from each of these calls, Close included.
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
    // Closed first, so the refusals below come from the sub-key that still exists and not from an
    // open handle.
    ASSERT_EQ(grandchild.Close(), kRegSuccess);
    // Deleting does not reach down the tree. Both ways, through the parent handle and by path,
    // refuse while Child still has a sub-key, so a caller has to work from the innermost key
    // outwards.
    EXPECT_EQ(parent.DeleteSubKey("Child"), kRegAccessDenied);
    EXPECT_EQ(this->registry().DeleteKeyByPath(TestPath("Deleting\\Child"), view), kRegAccessDenied);
    ASSERT_EQ(child.DeleteSubKey("Grandchild"), kRegSuccess);

    // Deleted while open: the handle goes stale and the key cannot be opened again.
    ASSERT_EQ(parent.DeleteSubKey("Child"), kRegSuccess);
    // The test asks for a failure and leaves the code open, so callers should not depend on a
    // particular one.
    EXPECT_NE(child.SetText("Late", "x"), kRegSuccess);
    const RegExpected<RegKey> again = parent.OpenSubKey("Child", view);
    EXPECT_EQ(again.result(), kRegFileNotFound);
    EXPECT_THROW(static_cast<void>(again.value()), std::logic_error);

    // The parent's handle is closed here, so the deletion by path acts on a key that is empty and
    // no longer open through it.
    ASSERT_EQ(parent.Close(), kRegSuccess);
    EXPECT_EQ(this->registry().DeleteKeyByPath(TestPath("Deleting"), view), kRegSuccess);
    EXPECT_EQ(this->Open(view, "Deleting").result(), kRegFileNotFound);
  }
}

// A key that refuses to open can still be named and removed through its parent, so a clean-up does
// not depend on opening it.
TYPED_TEST_P(RegistryConformance, UnopenableKeyFailsWithAccessDeniedButCanBeDeleted) {
  this->Create(RegView::Own32, "Locked\\Before");
  this->Create(RegView::Own32, "Locked\\Denied");
  this->harness_.MakeUnopenable(RegView::Own32, TestPath("Locked\\Denied"));
  const RegExpected<RegKey> opened = this->Open(RegView::Own32, "Locked");
  ASSERT_EQ(opened.result(), kRegSuccess);
  const RegKey& parent = opened.value();
  const RegExpected<RegKey> denied = parent.OpenSubKey("Denied", RegView::Own32);
  EXPECT_EQ(denied.result(), kRegAccessDenied);
  EXPECT_THROW(static_cast<void>(denied.value()), std::logic_error);
  // Indexes start at zero and follow the sorted order: "Before" is 0 and "Denied" is 1.
  const RegExpected<std::string> name = parent.SubKeyName(1);
  EXPECT_EQ(name.result(), kRegSuccess);
  EXPECT_EQ(name.value(), "Denied");
  EXPECT_EQ(parent.DeleteSubKey("Denied"), kRegSuccess);
}

// A standard user's HKEY_LOCAL_MACHINE: the key opens for reading and reads,
// but neither opens for writing nor takes a write through the read handle;
// the key beside it stays writable.
TYPED_TEST_P(RegistryConformance, ReadOnlyKeyOpensForReadingOnly) {
  for (const RegView view : {RegView::Own32, RegView::Native64}) {
    RegKey locked = this->Create(view, "ReadOnly\\Locked");
    ASSERT_EQ(locked.SetText("Vendor", "Zandor"), kRegSuccess);
    // Closed before the rights change, so no handle opened with write access outlives it.
    ASSERT_EQ(locked.Close(), kRegSuccess);
    this->Create(view, "ReadOnly\\Open");
    this->harness_.MakeReadOnly(view, TestPath("ReadOnly\\Locked"));

    const RegExpected<RegKey> read = this->Open(view, "ReadOnly\\Locked", KeyAccess::Read);
    ASSERT_EQ(read.result(), kRegSuccess);
    EXPECT_EQ(read.value().ReadText("Vendor"), "Zandor");
    // The refused write must also leave the stored text as it was, which the next read confirms.
    EXPECT_EQ(read.value().SetText("Vendor", "changed"), kRegAccessDenied);
    EXPECT_EQ(read.value().ReadText("Vendor"), "Zandor");
    EXPECT_EQ(this->Open(view, "ReadOnly\\Locked", KeyAccess::Write).result(), kRegAccessDenied);
    // Creating a key that exists opens it for writing, so it meets the same refusal as a plain
    // open.
    EXPECT_EQ(CreateLocalMachineKey(this->registry(), TestPath("ReadOnly\\Locked"), view).result(), kRegAccessDenied);

    const RegExpected<RegKey> parent = this->Open(view, "ReadOnly");
    ASSERT_EQ(parent.result(), kRegSuccess);
    // The parent is open for writing here. Its rights do not pass to the sub-key, whose own rights
    // decide.
    EXPECT_EQ(parent.value().OpenSubKey("Locked", view, KeyAccess::Read).result(), kRegSuccess);
    EXPECT_EQ(parent.value().OpenSubKey("Locked", view, KeyAccess::Write).result(), kRegAccessDenied);
    const RegExpected<RegKey> open = parent.value().OpenSubKey("Open", view, KeyAccess::Write);
    ASSERT_EQ(open.result(), kRegSuccess);
    EXPECT_EQ(open.value().SetText("Vendor", "Zandor"), kRegSuccess);
  }
}

// GoogleTest needs the name of each TYPED_TEST_P above in this list, so a new test has to be added
// here as well.
REGISTER_TYPED_TEST_SUITE_P(RegistryConformance, ViewsAreKeptApart, NamesIgnoreCaseAndSubKeysEnumerateSorted,
                            ReadersStayWithinTheStoredData, WritersStoreTextWithZeroAndNumbersLittleEndian,
                            DeletesNeedAnEmptyKeyAndLeaveStaleHandles,
                            UnopenableKeyFailsWithAccessDeniedButCanBeDeleted, ReadOnlyKeyOpensForReadingOnly);

}  // namespace vorn::testing
