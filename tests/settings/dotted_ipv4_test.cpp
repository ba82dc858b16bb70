// The one accepted form of a device address, and the ambiguous or malformed
// texts it turns away.

#include "settings/dotted_ipv4.h"

#include <gtest/gtest.h>

#include <string>

#include "discovery/address_list.h"
#include "tests/discovery/dns_packet_builder.h"

namespace vorn::testing {
namespace {

TEST(ParseDottedIPv4, FourDecimalPartsInNetworkOrder) {
  const struct {
    const char* text;
    std::uint32_t address;
  } cases[] = {
      {"192.168.1.1", Address(192, 168, 1, 1)},   {"10.78.0.2", Address(10, 78, 0, 2)},
      {"0.0.0.0", Address(0, 0, 0, 0)},           {"255.255.255.255", Address(255, 255, 255, 255)},
      {"1.20.100.249", Address(1, 20, 100, 249)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDottedIPv4(c.text), c.address);
    EXPECT_EQ(FormatIPv4(*ParseDottedIPv4(c.text)), c.text) << "the text reads back as written";
  }
}

TEST(ParseDottedIPv4, RefusesEveryOtherForm) {
  const char* const cases[] = {
      "",
      "1.2.3",      // three parts
      "1.2.3.4.5",  // five parts
      "1.2.3.4.",   // trailing dot
      ".1.2.3.4",   // leading dot
      "1..3.4",     // empty part
      "256.1.1.1",  // part over 255
      "1.2.3.256",
      "1.2.3.1000",  // four digits
      "1.2.3.0255",  // leading zero, four digits
      "01.2.3.4",    // leading zero: octal to inet_addr
      "1.2.3.00",   "10.078.0.2",
      "+1.2.3.4",  // sign
      "1.-2.3.4",
      " 1.2.3.4",  // blanks
      "1.2.3.4 ",   "1.2. 3.4",   "1.2.3.4\n",
      "0x0A.1.2.3",  // hexadecimal
      "1.2.3.4a",   "a.b.c.d",
      "3232235777",  // one number (inet_addr takes it)
      "192.168.1",   // inet_addr's three-part form
      "1,2,3,4",    "1.2.3.4/24", "1.2.3.4:7000",
      "１.2.3.4",  // full-width digit (UTF-8)
  };
  for (const char* text : cases) EXPECT_EQ(ParseDottedIPv4(text), std::nullopt) << '"' << text << '"';
  // A zero byte inside the text is not the end of it.
  EXPECT_EQ(ParseDottedIPv4(std::string("1.2.3.4\0", 8)), std::nullopt);
}

TEST(DottedIPv4Problem, NamesTheTextAndTheRuleOnlyForWhatTheParserRefuses) {
  EXPECT_EQ(DottedIPv4Problem("10.0.0.1"), std::nullopt);
  for (const char* text : {"010.0.0.1", " 10.0.0.1", "10.0.0", ""}) {
    const std::optional<std::string> problem = DottedIPv4Problem(text);
    ASSERT_TRUE(problem) << text;
    EXPECT_EQ(*problem, "\"" + std::string(text) +
                            "\" is not a dotted IPv4 address (four decimal parts 0 to 255, no leading zeros)");
  }
}

}  // namespace
}  // namespace vorn::testing
