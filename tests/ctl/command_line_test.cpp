// vornctl's command line: argument vectors to the command they start, to the
// help or version text, or to one line naming what is wrong.

#include "ctl/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "discovery/address_list.h"

namespace vorn::testing {
using namespace vorn::ctl;
namespace {

using Outcome = ParsedCommandLine::Outcome;
using Args = std::vector<std::string>;

// The dash keeps "not given" apart from a given zero: `--logging off` is described as 0, a missing
// `--logging` as "-".
std::string Optional(const std::optional<std::uint32_t>& value) { return value ? std::to_string(*value) : "-"; }

// Every field of the parsed command, so that a table can name it whole.
std::string Describe(const CtlCommand& command) {
  std::ostringstream text;
  // The chain tests the variant's alternatives one by one, and the last branch uses std::get,
  // which throws when the command holds none of the five. An alternative added without a branch
  // here therefore fails the test instead of being described as a probe.
  if (const auto* status = std::get_if<StatusOptions>(&command)) {
    // The stream has no boolalpha set, so the flags print as 0 and 1, the form the table below
    // expects.
    text << "status json=" << status->json << " probe=" << status->probe;
  } else if (const auto* detect = std::get_if<DetectOptions>(&command)) {
    text << "detect quiet=" << detect->quietSeconds << " json=" << detect->json;
  } else if (const auto* set = std::get_if<SetOptions>(&command)) {
    const RequestedChanges& c = set->changes;
    text << "set address=" << c.address.value_or("-") << " logging=" << Optional(c.logging) << " pins=";
    // The separator follows each channel, given or not, so the position shows which slot was
    // filled: "1;-;-;12;" has the first and the last of four set.
    for (const auto& channel : c.channels) text << Optional(channel) << ";";
    text << " dry=" << set->dryRun;
  } else if (const auto* repair = std::get_if<RepairOptions>(&command)) {
    text << "repair address=" << repair->address.value_or("-") << " dry=" << repair->dryRun << " json=" << repair->json;
  } else {
    const auto& probe = std::get<ProbeOptions>(command);
    // A probe holds its address as a number and needs FormatIPv4, while set and repair keep the
    // text that was typed. The bound is printed as a bare count, in milliseconds.
    text << "probe bound=" << probe.bound.count() << " address=" << (probe.address ? FormatIPv4(*probe.address) : "-")
         << " port=" << (probe.port ? std::to_string(*probe.port) : "-") << " json=" << probe.json;
  }
  return text.str();
}

// The version is handed in by the caller, so a made-up one shows in the version test that the
// printed text comes from this argument.
ParsedCommandLine Parse(const Args& args) { return ParseCtlCommandLine(args, "9.87"); }

// Comparing the whole description also catches an option that changes a field it should leave
// alone. A connector pair decides the slot, not the order of the arguments: "1-9=12,6-14=1" fills
// the fourth slot with 12 and the first with 1. Pins may come as one comma-separated list, as a
// repeated option or as several values after one option. For logging, "on:data,append" gives
// 2147483652, which is 2147483648 + 4, so the value needs all 32 bits unsigned.
TEST(ParseCtlCommandLine, CommandsAndTheirOptions) {
  const struct {
    Args args;
    const char* command;
  } cases[] = {
      {{"status"}, "status json=0 probe=0"},
      {{"status", "--json"}, "status json=1 probe=0"},
      {{"status", "--probe", "--json"}, "status json=1 probe=1"},
      {{"detect"}, "detect quiet=1 json=0"},
      {{"detect", "--quiet-seconds", "3", "--json"}, "detect quiet=3 json=1"},
      {{"detect", "--quiet-seconds=20"}, "detect quiet=20 json=0"},
      {{"set", "--address", "10.78.0.2"}, "set address=10.78.0.2 logging=- pins=-;-;-;-; dry=0"},
      {{"set", "--address=192.168.1.20", "--dry-run"}, "set address=192.168.1.20 logging=- pins=-;-;-;-; dry=1"},
      {{"set", "--logging", "off"}, "set address=- logging=0 pins=-;-;-;-; dry=0"},
      {{"set", "--logging", "on"}, "set address=- logging=7 pins=-;-;-;-; dry=0"},
      {{"set", "--logging", "on:data,append"}, "set address=- logging=2147483652 pins=-;-;-;-; dry=0"},
      {{"set", "--pins", "1-9=12,6-14=1"}, "set address=- logging=- pins=1;-;-;12; dry=0"},
      {{"set", "--pins", "3-11=2", "--pins", "12-13=3"}, "set address=- logging=- pins=-;2;3;-; dry=0"},
      {{"set", "--pins", "3-11=2", "12-13=3"}, "set address=- logging=- pins=-;2;3;-; dry=0"},
      {{"set", "--dry-run", "--address", "1.2.3.4", "--logging", "on:error", "--pins", "6-14=5"},
       "set address=1.2.3.4 logging=1 pins=5;-;-;-; dry=1"},
      {{"probe"}, "probe bound=2000 address=- port=- json=0"},
      {{"probe", "--json"}, "probe bound=2000 address=- port=- json=1"},
      {{"repair"}, "repair address=- dry=0 json=0"},
      {{"repair", "--dry-run", "--json", "--address", "10.0.0.1"}, "repair address=10.0.0.1 dry=1 json=1"},
      {{"probe", "--timeout-ms", "250"}, "probe bound=250 address=- port=- json=0"},
      {{"probe", "--address", "10.78.0.2", "--port", "7000"}, "probe bound=2000 address=10.78.0.2 port=7000 json=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedCommandLine parsed = Parse(c.args);
    // The command is compared only after the outcome is Run, since on an error there is no command
    // to describe. ASSERT leaves the whole test, so the cases after a failing one are not tried;
    // the parser's own message is shown with the failure.
    ASSERT_EQ(parsed.outcome, Outcome::Run) << parsed.text;
    EXPECT_EQ(Describe(parsed.command), c.command);
  }
}

// The version text is compared exactly, including its newline. Help is only searched for words it
// has to mention, so its wording and layout can change without touching this test.
TEST(ParseCtlCommandLine, HelpAndVersionGoToStandardOutput) {
  const ParsedCommandLine version = Parse({"--version"});
  EXPECT_EQ(version.outcome, Outcome::Print);
  EXPECT_EQ(version.text, "vornctl 9.87\n");

  const ParsedCommandLine help = Parse({"--help"});
  EXPECT_EQ(help.outcome, Outcome::Print);
  for (const char* word : {"status", "detect", "set", "probe", "repair", "--version", "Exit status"}) {
    EXPECT_NE(help.text.find(word), std::string::npos) << word << " in\n" << help.text;
  }
  // Each command's own help has to mention its options. For set, "6-14" stands for the notation of
  // the pin pairs, which a user could not guess from the option's name.
  const struct {
    const char* command;
    std::vector<const char*> options;
  } commands[] = {
      {"status", {"--json", "--probe"}},
      {"detect", {"--quiet-seconds", "--json"}},
      {"set", {"--address", "--logging", "--pins", "--dry-run", "6-14"}},
      {"repair", {"--address", "--dry-run", "--json"}},
      {"probe", {"--timeout-ms", "--address", "--port", "--json"}},
  };
  for (const auto& c : commands) {
    const ParsedCommandLine commandHelp = Parse({c.command, "--help"});
    EXPECT_EQ(commandHelp.outcome, Outcome::Print) << c.command;
    // One operand is made a std::string because two character pointers cannot be joined with +.
    EXPECT_NE(commandHelp.text.find(std::string("vornctl ") + c.command), std::string::npos) << commandHelp.text;
    for (const char* option : c.options) {
      EXPECT_NE(commandHelp.text.find(option), std::string::npos) << option << " in\n" << commandHelp.text;
    }
  }
  EXPECT_EQ(Parse({"-h"}).outcome, Outcome::Print);
}

// Several cases sit just outside an accepted range: 0 and 21 for the quiet seconds (1 to 20), 0
// and 65536 for a port, 60001 for the timeout, 13 for a pin value where 12 is accepted. Leading
// zeros are refused in addresses and pin values, as "010" is octal to some readers and decimal to
// others. Repeating an option is an error even when both values are valid, except for `--pins`,
// where only the same pair given twice is refused.
TEST(ParseCtlCommandLine, EveryUsageErrorIsOneLineNamingTheArgument) {
  const struct {
    Args args;
    const char* named;
  } cases[] = {
      {{}, "a command is needed"},
      {{"frobnicate"}, "frobnicate"},
      {{"--json"}, "--json"},
      {{"status", "--frob"}, "--frob"},
      {{"status", "extra"}, "extra"},
      {{"status", "detect"}, "detect"},
      {{"status", "--version"}, "--version"},
      {{"detect", "--quiet-seconds"}, "--quiet-seconds"},
      {{"detect", "--quiet-seconds", "0"}, "--quiet-seconds"},
      {{"detect", "--quiet-seconds", "21"}, "--quiet-seconds"},
      {{"detect", "--quiet-seconds", "two"}, "--quiet-seconds"},
      {{"detect", "--quiet-seconds", "1", "--quiet-seconds", "2"}, "--quiet-seconds"},
      {{"set"}, "nothing to set"},
      {{"set", "--dry-run"}, "nothing to set"},
      {{"set", "--address"}, "--address"},
      {{"set", "--address", "1.2.3"}, "--address"},
      {{"repair", "--address", "010.0.0.1"}, "--address"},
      {{"set", "--address", "010.1.1.1"}, "--address"},
      {{"set", "--address", "1.2.3.4", "--address", "1.2.3.5"}, "--address"},
      {{"set", "--logging", "yes"}, "--logging"},
      {{"set", "--logging", "ON"}, "--logging"},
      {{"set", "--logging", "on:"}, "--logging"},
      {{"set", "--logging", "on:append"}, "--logging"},
      {{"set", "--logging", "on:error,,data"}, "--logging"},
      {{"set", "--logging", "on:error,error"}, "--logging"},
      {{"set", "--logging", "on:warning"}, "--logging"},
      {{"set", "--pins", "6-14"}, "--pins"},
      {{"set", "--pins", "6-15=1"}, "--pins"},
      {{"set", "--pins", "6-14=0"}, "--pins"},
      {{"set", "--pins", "6-14=13"}, "--pins"},
      {{"set", "--pins", "6-14=01"}, "--pins"},
      {{"set", "--pins", "6-14=+1"}, "--pins"},
      {{"set", "--pins", "6-14=1,6-14=2"}, "--pins"},
      {{"set", "--pins", "6-14=1,"}, "--pins"},
      {{"set", "--pins", "6-14=1,,3-11=2"}, "--pins"},
      {{"set", "--pins", ""}, "--pins"},
      {{"set", "--address", "1.2.3.4", "--pins", "x"}, "--pins"},
      {{"probe", "--timeout-ms", "0"}, "--timeout-ms"},
      {{"probe", "--timeout-ms", "60001"}, "--timeout-ms"},
      {{"probe", "--timeout-ms", "-5"}, "--timeout-ms"},
      {{"probe", "--port", "0"}, "--port"},
      {{"probe", "--port", "65536"}, "--port"},
      {{"probe", "--address", "localhost"}, "--address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedCommandLine parsed = Parse(c.args);
    ASSERT_EQ(parsed.outcome, Outcome::UsageError);
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the rest of the text.
    EXPECT_EQ(parsed.text.rfind("vornctl: ", 0), 0u) << parsed.text;
    EXPECT_NE(parsed.text.find(c.named), std::string::npos) << parsed.text;
    // The message carries no newline, not even at its end; it is added when the line is written to
    // standard error. Version text differs here, as it brings its own.
    EXPECT_EQ(parsed.text.find('\n'), std::string::npos) << parsed.text;
  }
}

}  // namespace
}  // namespace vorn::testing
