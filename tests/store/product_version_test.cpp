// The product version decisions over what a version resource offers.

#include <gtest/gtest.h>

#include "tests/store/registration_fixture.h"

namespace vorn::testing {
namespace {

using Parts = std::array<std::uint16_t, 4>;

// One row: what the resource offers, what the output holds before the call and what it must hold
// after it. The text and the file version are optional separately, since a resource may carry one
// without the other.
struct VersionCase {
  const char* title;
  bool hasResource;
  std::optional<std::string> productVersion;
  std::optional<Parts> fileVersion;
  std::string before;
  std::string expected;
};

TEST(ReadProductVersion, KeepsDigitLedTextOrFallsBackToTheFileVersion) {
  // 6001 characters led by a digit, so the text is kept but cut to its first 4998.
  const std::string longText = "9" + std::string(6000, 'x');
  const VersionCase cases[] = {
      {"digit-led text kept", true, "2.10 beta", Parts{3, 4, 5, 6}, "04.04", "2.10 beta"},
      {"letter-led, 3.4.0.0", true, "V3", Parts{3, 4, 0, 0}, "04.04", "3.4"},
      {"letter-led, 3.4.0.7: a zero third drops the fourth", true, "V3", Parts{3, 4, 0, 7}, "04.04", "3.4"},
      {"letter-led, 3.4.5.6", true, "V3", Parts{3, 4, 5, 6}, "04.04", "3.4.5.6"},
      {"letter-led, 3.4.5.0", true, "V3", Parts{3, 4, 5, 0}, "04.04", "3.4.5"},
      {"letter-led, 3.0.1.2 keeps its own text", true, "V3", Parts{3, 0, 1, 2}, "04.04", "V3"},
      {"letter-led, 0.4.1.2 keeps its own text", true, "Beta", Parts{0, 4, 1, 2}, "04.04", "Beta"},
      {"no version resource", false, std::nullopt, std::nullopt, "05.00", "05.00"},
      {"no text, digit-led output stays", true, std::nullopt, Parts{3, 4, 5, 6}, "05.00", "05.00"},
      {"no text, letter-led output takes the file version", true, std::nullopt, Parts{7, 1, 0, 0}, "old", "7.1"},
      {"letter-led text without fixed information", true, "Release", std::nullopt, "04.04", "Release"},
      {"empty text takes the file version", true, "", Parts{1, 2, 3, 4}, "04.04", "1.2.3.4"},
      {"over-long text cut", true, longText, Parts{1, 1, 1, 1}, "04.04", longText.substr(0, 4998)},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.title);
    FakeFileVersions versions;
    // Without an entry the fake returns nullopt, which stands for a library with no version
    // resource.
    if (c.hasResource) versions.files["C:\\lib.dll"] = FileVersionInfo{c.productVersion, c.fileVersion};
    // The output is read as well as written: "05.00" survives a missing text, while "old" gives
    // way to 7.1.
    std::string output = c.before;
    ReadProductVersion(versions, "C:\\lib.dll", RegView::Own32, output);
    EXPECT_EQ(output, c.expected);
  }
}

}  // namespace
}  // namespace vorn::testing
