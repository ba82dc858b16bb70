/*
 * Checks ParseUnsignedDecimal against a table of texts, each with the value it must give, or
 * nullopt where it must be refused.
 */
#include "framework/unsigned_decimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace vorn::testing {
namespace {

TEST(ParseUnsignedDecimal, TakesDigitsUpTo32BitsAndNothingElse) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> value;
  };
  // Blanks around the digits and leading zeros pass. The last text is three bytes, with a zero
  // byte between two digits; its literal is split because "\02" would be read as a single octal
  // escape.
  const Case cases[] = {
      {"0", 0u},
      {"7000", 7000u},
      {"007", 7u},
      {"4294967295", 4294967295u},
      {" \t42\t ", 42u},
      {"4294967296", std::nullopt},
      {"18446744073709551621", std::nullopt},  // wraps to 5 in 64 bits
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"1 2", std::nullopt},
      {"12x", std::nullopt},
      {"0x10", std::nullopt},
      {std::string_view("1\0"
                        "2",
                        3),
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseUnsignedDecimal(c.text), c.value) << "text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace vorn::testing
