// Version resources read through version.dll from libraries the test build makes.

#include "store/product_version_win32.h"
#include "tests/store/test_support_win32.h"

#include <gtest/gtest.h>

namespace vorn::testing {
namespace {

using Parts = std::array<std::uint16_t, 4>;

TEST(Win32FileVersions, ReadsTheProductVersionTextAndTheFileVersion) {
  Win32FileVersions versions;
  const std::string directory = ExecutableDirectory();
  const auto digit = versions.Read(directory + "\\version_digit_led.dll", RegView::Own32);
  ASSERT_TRUE(digit.has_value());
  EXPECT_EQ(digit->productVersion, "2.10 build 7");
  EXPECT_EQ(digit->fileVersion, (Parts{1, 2, 3, 4}));

  // A library without a version resource and a file that does not exist give the same empty
  // result, so callers cannot tell them apart.
  const auto none = versions.Read(directory + "\\version_none.dll", RegView::Own32);
  EXPECT_FALSE(none.has_value());
  EXPECT_FALSE(versions.Read(directory + "\\no_such_library.dll", RegView::Native64).has_value());
}

TEST(Win32FileVersions, UsesTheVersionDllOfTheSystemFolder) {
  const Win32FileVersions versions;
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  // The returned length leaves out the closing zero, so it is the exact count of characters to
  // take.
  std::wstring expected = std::wstring(folder, length) + L"\\version.dll";
  std::wstring used = versions.LibraryFile();
  // Windows paths ignore case, so both sides are lowered before they are compared.
  for (std::wstring* text : {&expected, &used}) {
    for (wchar_t& c : *text) c = static_cast<wchar_t>(::towlower(c));
  }
  EXPECT_EQ(used, expected);
}

// Runs the version decision on real resources, from reading the file to the final text. The last
// two libraries offer nothing, so the starting "04.04" must come through unchanged.
TEST(Win32FileVersions, ReadProductVersionOnRealLibraries) {
  struct Case {
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {"version_digit_led.dll", "2.10 build 7"}, {"version_letter_led.dll", "3.4.5.6"},
      {"version_letter_led_short.dll", "3.4"},   {"version_none.dll", "04.04"},
      {"no_such_library.dll", "04.04"},
  };
  Win32FileVersions versions;
  for (const Case& c : cases) {
    // Set afresh for each library, because ReadProductVersion may leave the output as it was.
    std::string output = "04.04";
    ReadProductVersion(versions, ExecutableDirectory() + "\\" + c.file, RegView::Own32, output);
    EXPECT_EQ(output, c.expected) << c.file;
  }
}

}  // namespace
}  // namespace vorn::testing
