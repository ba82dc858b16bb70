// What `vornctl set` takes: the logging word from off/on/on:LIST, the pin
// pairs as the dialog names them, and the whole request checked at once.

#include "ctl/set_arguments.h"

#include <gtest/gtest.h>

#include <string>

#include "ctl/logging_words.h"

namespace vorn::testing {
using namespace vorn::ctl;
namespace {

// Feeds fixed tables of command-line texts to the parsers behind the command and compares what
// comes back. Each parser returns an empty optional on refusal and writes its reason through a
// pointer, so the refusal tests look at both. Single words and the pin pair table are covered
// first, then CheckSetArguments, which combines address, logging word and pin pairs into one
// RequestedChanges.
TEST(ParseLoggingArgument, OffOnAndLists) {
  const struct {
    const char* text;
    LoggingFlags word;
  } cases[] = {
      {"off", 0},
      {"on", LogAllRecords},  // the dialog's "Turn Logging ON": every record kind, overwrite
      {"on:error", LogError},
      {"on:trace,error", LogError | LogTrace},
      {"on:data,append", LogData | LogAppend},
      {"on:error,trace,data", LogAllRecords},
      {"on:append,data,trace,error", LogAllRecords | LogAppend},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(ParseLoggingArgument(c.text, &error), c.word) << c.text << ": " << error;
  }
  // "on" and "on:error,trace,data" must give the same word, and append has to stay out of it,
  // since append changes how records are kept and is not a kind of record.
  EXPECT_EQ(LogAllRecords, LogError | LogTrace | LogData);
}

// An item is looked up exactly as written: case counts, and the empty item after the comma in
// "on:error," is refused, not skipped.
TEST(ParseLoggingArgument, RefusalsSayWhy) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"", "is not off, on or on:LIST"},
      {"On", "is not off, on or on:LIST"},
      {"on ", "is not off, on or on:LIST"},
      {"off:error", "is not off, on or on:LIST"},
      {"on:", "\"\" is not one of error, trace, data, append"},
      {"on:error,", "\"\" is not one of"},
      {"on:Error", "\"Error\" is not one of"},
      {"on:error-bit3", "\"error-bit3\" is not one of"},  // only ever read from an old word
      {"on:trace,trace", "trace is named twice"},
      {"on:append", "names no record kind"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(ParseLoggingArgument(c.text, &error), std::nullopt) << c.text;
    // The reason is matched as a substring, so the wording around it can change without breaking a
    // row.
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
  }
}

// "overwrite" is never a bit: it is added when a record bit is set without append, so 0 gives just
// "off" and append alone just "append". Bits without a name are gathered into one hex word:
// 0xFFFFFFFF less the five named bits, 0x8000000F together, leaves 0x7FFFFFF0.
TEST(LoggingMeaning, WordsOfTheBitsSet) {
  using Words = std::vector<std::string>;
  const struct {
    LoggingFlags word;
    Words meaning;
  } cases[] = {
      {0, {"off"}},
      {LogAllRecords, {"error", "trace", "data", "overwrite"}},
      {LogData | LogAppend, {"data", "append"}},
      {LogErrorLegacy, {"error-bit3", "overwrite"}},
      {LogAppend, {"append"}},
      {LogTrace | 0x30u, {"trace", "overwrite", "other 0x00000030"}},
      {0xFFFFFFFFu, {"error", "trace", "data", "error-bit3", "append", "other 0x7FFFFFF0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LoggingMeaning(c.word), c.meaning) << c.word;
}

TEST(PinPairs, EachNameMatchesItsRegistryValueAndField) {
  const struct {
    const char* name;
    // Comparing member pointers catches a pair that has the right name but is wired to another
    // pair's field.
    std::uint32_t PinSwitchSettings::*field;
  } expected[] = {
      {"6-14", &PinSwitchSettings::Pins6And14},
      {"3-11", &PinSwitchSettings::Pins3And11},
      {"12-13", &PinSwitchSettings::Pins12And13},
      {"1-9", &PinSwitchSettings::Pins1And9},
  };
  // This has to stop the test on a mismatch, because the loop indexes expected with kPinPairCount
  // as its bound.
  ASSERT_EQ(kPinPairCount, std::size(expected));
  for (std::size_t i = 0; i < kPinPairCount; ++i) {
    const std::string name = kPinPairs[i].name;
    EXPECT_EQ(name, expected[i].name);
    EXPECT_EQ(kPinPairs[i].field, expected[i].field) << name;
    // "6-14" is the pair of "DWCAN J1962 Pins 6, 14".
    const std::string pins = name.substr(0, name.find('-')) + ", " + name.substr(name.find('-') + 1);
    EXPECT_EQ(std::string(kPinPairs[i].valueName), "DWCAN J1962 Pins " + pins);
  }
}

TEST(CheckSetArguments, TakesEveryPartOrNothing) {
  std::string error;
  const std::optional<RequestedChanges> changes = CheckSetArguments(
      {std::string("10.78.0.9"), std::string("on:error,append"), {"12-13=12,6-14=7", "1-9=1"}}, &error);
  ASSERT_TRUE(changes) << error;
  EXPECT_EQ(changes->address, "10.78.0.9");
  EXPECT_EQ(changes->logging, LogError | LogAppend);
  // Slots follow the order of kPinPairs, not the order typed: 6-14 is 7, 3-11 was not given and
  // stays empty, 12-13 is 12 and 1-9 is 1. The pairs came from two texts, one of them a comma
  // list.
  const PinChannels channels = {7u, std::nullopt, 12u, 1u};
  EXPECT_EQ(changes->channels, channels);

  // One bad part anywhere: no request at all.
  const SetArgumentTexts oneBad[] = {
      {std::string("10.78.0.256"), std::string("on"), {"6-14=1"}},
      {std::string("10.78.0.9"), std::string("onn"), {"6-14=1"}},
      {std::string("10.78.0.9"), std::string("on"), {"6-14=1", "1-9=13"}},
      {std::nullopt, std::nullopt, {}},
  };
  // The bad parts are an octet of 256, a misspelt word and a channel of 13 behind a valid pair.
  // The last row gives nothing at all, which is refused as well.
  for (const SetArgumentTexts& texts : oneBad) {
    std::string why;
    EXPECT_EQ(CheckSetArguments(texts, &why), std::nullopt);
    EXPECT_FALSE(why.empty());
  }
}

TEST(CheckSetArguments, APinRefusalNamesThePairsAndChannelsThatMayBeGiven) {
  const struct {
    const char* pins;
    const char* why;
  } cases[] = {
      {"7-15=1", "--pins: \"7-15\" is not a pin pair (6-14, 3-11, 12-13, 1-9)"},
      {"6-14=13", "--pins: channel \"13\" for 6-14 is not 1 to 12"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(CheckSetArguments({std::nullopt, std::nullopt, {c.pins}}, &why), std::nullopt) << c.pins;
    // Here the whole message is compared, so a change to the pair names, their order or the
    // channel range shows up in this test.
    EXPECT_EQ(why, c.why);
  }
  // The argument separates only the last two names; the earlier ones keep their commas.
  EXPECT_EQ(PinPairNames(" or "), "6-14, 3-11, 12-13 or 1-9") << "as the help names them";
}

}  // namespace
}  // namespace vorn::testing
