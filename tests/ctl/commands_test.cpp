// vornctl's commands end to end over fakes of their services: what goes to
// standard output and standard error, the exit status, and which service is
// asked what (in particular: nothing is written on bad input).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <stdexcept>

#include "ctl/exit_status.h"
#include "ctl/run.h"
#include "ctl/status_text.h"
#include "tests/discovery/dns_packet_builder.h"

namespace vorn::testing {
using namespace vorn::ctl;
namespace {

// Gives back canned devices, a canned socket error or an exception, in place of a real search on
// the network.
struct FakeSearch : DeviceSearch {
  DiscoveredDevices answers;
  // Left at its default it counts as success, and Search then returns the answers. A test sets it
  // to make the search itself fail, which is a different result from an empty list of answers.
  WindowsStatus winsockError;
  std::vector<int> calls;
  bool throws = false;
  SearchOutcome Search(int quietSeconds) override {
    // Recorded before either kind of failure, so the list counts attempts and not successful
    // searches.
    calls.push_back(quietSeconds);
    if (throws) throw std::runtime_error("out of sockets");
    if (!winsockError.ok()) return {{}, winsockError};
    return {answers, kWindowsSuccess};
  }
};

// What one probe was asked for. The equality operator covers all three fields, so a single
// EXPECT_EQ checks address, port and time bound together.
struct ProbeCall {
  std::uint32_t address;
  std::uint16_t port;
  std::chrono::milliseconds bound;
  bool operator==(const ProbeCall& o) const { return address == o.address && port == o.port && bound == o.bound; }
};

struct FakeProbe : ConnectionProbe {
  // Reachable unless a test says otherwise, so tests that only care about the target need not set
  // a result.
  ProbeOutcome outcome{ProbeResult::Reachable, kWindowsSuccess};
  std::vector<ProbeCall> calls;
  ProbeOutcome Probe(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds bound) override {
    calls.push_back({address, port, bound});
    return outcome;
  }
};

// Two kinds of absence meet here: an empty `stored` means that no registration was found, while a
// RegisteredAddress with an empty field means that the registration lacks that value. The probe
// command reports them with different messages.
struct FakeTarget : RegisteredTarget {
  std::optional<RegisteredAddress> stored;
  std::optional<RegisteredAddress> Read() override { return stored; }
};

// Hands out a copy of the report, so a test can render its own `report` afterwards and expect the
// same text from the command.
struct FakeGatherer : StatusGatherer {
  StatusReport report;
  StatusReport Gather() override { return report; }
};

// Counts the questions as well as answering them, which lets a test show that bad input or a dry
// run ends before rights matter.
struct FakeAdmin : AdminRights {
  bool held = true;
  int asked = 0;
  bool Held() override {
    ++asked;
    return held;
  }
};

// Records a request even when `outcome` reports failures or obstacles, so the size of `applied` is
// the number of Apply calls, not of successful writes. The default outcome has neither and counts
// as success.
struct FakeWriter : SettingsWriter {
  std::vector<RequestedChanges> applied;
  SetOutcome outcome;
  SetOutcome Apply(const RequestedChanges& changes) override {
    applied.push_back(changes);
    return outcome;
  }
};

struct FakeRepairer : MachineRepairer {
  RepairOutcome outcome;
  // The address as it was typed, if there was one, and whether the call was a dry run. A dry
  // repair does reach this service, because only the service knows what would change.
  std::vector<std::pair<std::optional<std::string>, bool>> calls;
  RepairOutcome Repair(const std::optional<std::string>& address, bool dryRun) override {
    calls.emplace_back(address, dryRun);
    return outcome;
  }
};

// Windows-1252 registry text: JSON gets UTF-8 (Latin-1 is 1252's letters'
// subset), the console's code page 850 has "ä" at 0x84.
struct FakeText : TextConversion {
  std::string AnsiToUtf8(std::string_view text) override {
    std::string utf8;
    for (const char c : text) {
      // Where plain char is signed, 0xE4 is negative and would pass the ASCII test below; the
      // unsigned value prevents that.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        utf8 += c;
      } else {
        // A byte from 0x80 up is taken as the code point of the same number and split into two
        // bytes: 0xE4 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x24 = 0xA4.
        utf8 += static_cast<char>(0xC0 | (byte >> 6));
        utf8 += static_cast<char>(0x80 | (byte & 0x3F));
      }
    }
    return utf8;
  }
  // Latin-1 letters back to single bytes, "ä" to 850's 0x84; a character 850
  // lacks becomes "?".
  std::string Utf8ToOutput(std::string_view utf8) override {
    std::string shown;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto byte = static_cast<unsigned char>(utf8[i]);
      if (byte < 0x80) {
        // Only the lead bytes 0xC2 and 0xC3 encode U+0080 to U+00FF. The length test comes first
        // because the next step reads the byte after the lead; a lead byte at the very end falls
        // through to "?".
        shown += utf8[i];
      } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
        // The reverse of AnsiToUtf8: 0xC3 0xA4 gives (3 << 6) | 0x24 = 0xE4. The ++i also consumes
        // the second byte, so the loop does not meet it again as a character of its own.
        const unsigned letter = ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        // Giving "ä" a different byte on output is what makes the conversion visible: a 0xE4 left
        // in console text shows that the text went around this function.
        shown += letter == 0xE4 ? '\x84' : static_cast<char>(letter);
      } else {
        shown += '?';
      }
    }
    return shown;
  }
  // One code has a message and the others have none, so both forms of the error line can be
  // tested: with the text in brackets, and with the number alone.
  std::string ErrorMessage(WindowsStatus status) override {
    return status == WindowsStatus(10048) ? "address in use" : "";
  }
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The framework builds a new fixture for each test, so the fakes start empty every time. Within
// one test they keep their state, and a second Ctl call adds to the recorded calls of the first.
class CtlCommands : public ::testing::Test {
 protected:
  // Runs a whole command in-process, with string streams in place of standard output and standard
  // error, so the two can be checked separately.
  Outcome Ctl(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = RunCtl(arguments, "3.04", services_, out, err);
    return {status, out.str(), err.str()};
  }

  FakeSearch search_;
  FakeProbe probe_;
  FakeTarget target_;
  FakeGatherer gatherer_;
  FakeAdmin admin_;
  FakeWriter writer_;
  FakeText text_;
  FakeRepairer repairer_;
  // Declared after the fakes because members are constructed in declaration order and this one
  // refers to them. It sees the fakes themselves, not copies, so what a test sets on a fake later
  // takes effect in the next Ctl call.
  CtlServices services_{search_, probe_, target_, gatherer_, admin_, writer_, text_, repairer_};
};

TEST_F(CtlCommands, HelpVersionAndUsageErrors) {
  const Outcome version = Ctl({"--version"});
  EXPECT_EQ(version.status, kExitOk);
  EXPECT_EQ(version.out, "vornctl 3.04\n");
  EXPECT_EQ(version.err, "");

  // Help for a command must end the run before the command starts, hence the check that no probe
  // was made.
  const Outcome help = Ctl({"probe", "--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_NE(help.out.find("--timeout-ms"), std::string::npos);
  EXPECT_TRUE(probe_.calls.empty());

  const Outcome bad = Ctl({"detect", "--quiet-seconds", "99"});
  EXPECT_EQ(bad.status, kExitUsage);
  EXPECT_EQ(bad.out, "");
  // The parser's message gains its newline here and goes to standard error alone, leaving standard
  // output empty for a script that reads it.
  EXPECT_EQ(bad.err, "vornctl: --quiet-seconds: Value 99 not in range 1 to 20\n");
  EXPECT_TRUE(search_.calls.empty());
}

// Devices are told apart by address, and the first label seen for an address is kept: "beta-again"
// never appears.
TEST_F(CtlCommands, DetectListsEachDeviceOnceInOrderOfFirstArrival) {
  search_.answers = {{Address(10, 78, 0, 20), "beta"},
                     {Address(10, 78, 0, 3), "alpha"},
                     {Address(10, 78, 0, 20), "beta-again"},
                     {Address(10, 78, 0, 3), "alpha"}};
  const Outcome text = Ctl({"detect", "--quiet-seconds", "3"});
  EXPECT_EQ(text.status, kExitOk);
  EXPECT_EQ(text.out, "10.78.0.20  beta\n10.78.0.3   alpha\n");
  EXPECT_EQ(text.err, "searching...\n");
  EXPECT_EQ(search_.calls, std::vector<int>{3});

  const Outcome json = Ctl({"detect", "--json"});
  EXPECT_EQ(json.status, kExitOk);
  // Both sides are parsed before they are compared, so indentation and the order of keys do not
  // matter, while the order of the devices in the array does.
  EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"({"schemaVersion":1,"devices":[
      {"address":"10.78.0.20","label":"beta"},{"address":"10.78.0.3","label":"alpha"}]})"));
  // The list still holds the 3 from the first run, followed by the default of 1 from this one.
  EXPECT_EQ(search_.calls, (std::vector<int>{3, 1})) << "the dialog's quiet interval by default";
}

// With no device the text form leaves standard output empty, while the JSON form still prints a
// complete document with an empty array, so a reader can parse it without a special case. The exit
// status is the same for both.
TEST_F(CtlCommands, DetectWithoutAnswerEndsWithOne) {
  const Outcome text = Ctl({"detect"});
  EXPECT_EQ(text.status, kExitProblem);
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "searching...\nno device answered\n");
  const Outcome json = Ctl({"detect", "--json"});
  EXPECT_EQ(json.status, kExitProblem);
  EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"({"schemaVersion":1,"devices":[]})"));
}

// A label comes from the network and could otherwise break the one-line-per-device layout. Text
// shows the newline as its code point and 0xFF, which is no valid UTF-8, as a raw byte value. JSON
// can escape the newline and so keeps it, but must be valid UTF-8, so 0xFF becomes U+FFFD (EF BF
// BD).
TEST_F(CtlCommands, DetectShowsAHostileLabelSafely) {
  search_.answers = {{Address(10, 78, 0, 5), "two\nlines\xff"}};
  EXPECT_EQ(Ctl({"detect"}).out, "10.78.0.5  two<U+000A>lines<0xFF>\n");
  EXPECT_EQ(nlohmann::json::parse(Ctl({"detect", "--json"}).out)["devices"][0]["label"], "two\nlines\xEF\xBF\xBD");
}

TEST_F(CtlCommands, ProbePrintsOneWordAndEndsWithZeroOnlyWhenReachable) {
  const struct {
    ProbeResult result;
    const char* printed;
    int status;
  } cases[] = {
      {ProbeResult::Reachable, "reachable\n", kExitOk},
      {ProbeResult::Refused, "refused\n", kExitProblem},
      {ProbeResult::TimedOut, "timed out\n", kExitProblem},
      {ProbeResult::Unreachable, "unreachable\n", kExitProblem},
  };
  for (const auto& c : cases) {
    probe_.outcome = {c.result, kWindowsSuccess};
    const Outcome run = Ctl({"probe", "--address", "10.78.0.2", "--port", "7001", "--timeout-ms", "300"});
    EXPECT_EQ(run.out, c.printed);
    EXPECT_EQ(run.status, c.status) << c.printed;
    // The progress line names the target and the bound, and is the same for all four results,
    // because it describes the attempt and not its outcome.
    EXPECT_EQ(run.err, "probing 10.78.0.2:7001 for up to 300 ms\n");
  }
  // Checked once after the loop: the arguments do not change between the cases, only the canned
  // result does.
  EXPECT_EQ(probe_.calls.back(), (ProbeCall{Address(10, 78, 0, 2), 7001, std::chrono::milliseconds(300)}));
}

// A probe that was made has a result and a null problem, even when it was refused. One that could
// not be made has a null target and result, and the problem says why.
TEST_F(CtlCommands, ProbeJsonCarriesTargetResultAndProblem) {
  probe_.outcome = {ProbeResult::Refused, kWindowsSuccess};
  const Outcome run = Ctl({"probe", "--address", "10.78.0.2", "--port", "7001", "--json"});
  EXPECT_EQ(run.status, kExitProblem);
  EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::parse(R"({"schemaVersion":1,
      "target":"10.78.0.2:7001","result":"refused","problem":null})"));

  // No target: nothing tried, and the JSON says why, in UTF-8.
  probe_.calls.clear();
  // 0xE4 is "ä" in the registry's code page. The expected JSON has C3 A4 in its place, so this
  // also checks that the text passes through AnsiToUtf8.
  target_.stored = RegisteredAddress{std::string("10.78.\xE4"), 7000u};
  const Outcome none = Ctl({"probe", "--json"});
  EXPECT_EQ(none.status, kExitProblem);
  // An ordinary literal, because a raw string would take \xC3 as four characters instead of one
  // byte.
  EXPECT_EQ(nlohmann::json::parse(none.out),
            nlohmann::json::parse("{\"schemaVersion\":1,\"target\":null,\"result\":null,\"problem\":"
                                  "\"the registered IPAddress \\\"10.78.\xC3\xA4\\\" is not a dotted IPv4 address\"}"));
  EXPECT_TRUE(probe_.calls.empty());
}

// The three runs take both parts, the address alone and the port alone from the registration. A
// part given on the command line replaces only itself, and the bound stays at its default of 2000
// ms.
TEST_F(CtlCommands, ProbeTakesWhatIsNotGivenFromTheRegistration) {
  target_.stored = RegisteredAddress{std::string("10.78.0.2"), 7000u};
  EXPECT_EQ(Ctl({"probe"}).status, kExitOk);
  EXPECT_EQ(probe_.calls.back(), (ProbeCall{Address(10, 78, 0, 2), 7000, std::chrono::milliseconds(2000)}));
  EXPECT_EQ(Ctl({"probe", "--port", "23"}).status, kExitOk);
  EXPECT_EQ(probe_.calls.back(), (ProbeCall{Address(10, 78, 0, 2), 23, std::chrono::milliseconds(2000)}));
  EXPECT_EQ(Ctl({"probe", "--address", "10.78.0.9"}).status, kExitOk);
  EXPECT_EQ(probe_.calls.back(), (ProbeCall{Address(10, 78, 0, 9), 7000, std::chrono::milliseconds(2000)}));
}

// The cases go from no registration at all, through a missing or malformed address, to a missing
// or impossible port. Stored ports are wider than 16 bits, so the range has to be checked before
// narrowing: 65536 cut to 16 bits would be 0.
TEST_F(CtlCommands, ProbeWithoutAUsableRegisteredTargetTriesNothing) {
  const struct {
    std::optional<RegisteredAddress> stored;
    const char* message;
  } cases[] = {
      {std::nullopt, "vornctl probe: no API 04.04 registration holds an address\n"},
      {RegisteredAddress{std::nullopt, 7000u}, "vornctl probe: IPAddress is not stored\n"},
      {RegisteredAddress{std::string("10.78.0"), 7000u},
       "vornctl probe: the registered IPAddress \"10.78.0\" is not a dotted IPv4 address\n"},
      {RegisteredAddress{std::string("10.78.0.2"), std::nullopt}, "vornctl probe: PortNum is not stored\n"},
      {RegisteredAddress{std::string("10.78.0.2"), 0u}, "vornctl probe: the registered PortNum 0 is not a port\n"},
      {RegisteredAddress{std::string("10.78.0.2"), 65536u},
       "vornctl probe: the registered PortNum 65536 is not a port\n"},
      // Terminal control in the registry reaches the console escaped: C0, and
      // C1 as the code page gives it (Windows-1252's 0x9D is U+009D).
      {RegisteredAddress{std::string("1.2.3.4\x1b]0;owned\x07\x1b[2J\x9d"), 7000u},
       "vornctl probe: the registered IPAddress \"1.2.3.4<U+001B>]0;owned<U+0007><U+001B>[2J<U+009D>\" is not a "
       "dotted IPv4 address\n"},
  };
  for (const auto& c : cases) {
    target_.stored = c.stored;
    const Outcome run = Ctl({"probe"});
    EXPECT_EQ(run.status, kExitProblem);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message);
  }
  EXPECT_TRUE(probe_.calls.empty());
}

// The runs share one fake whose outcome carries over until it is replaced, so their order matters:
// first a list of changes, then a remaining finding, then an obstacle, then missing rights.
TEST_F(CtlCommands, RepairListsEachChangeAndEndsWithZeroOnlyWhenTheMachineIsInOrder) {
  // The empty second field means that the change concerns the whole registration and not one value
  // in it. Text then leaves the name out, and JSON gives null for "value".
  const RepairChange created{"the API 05.00 registration (64-bit view)", "", "(missing)", "created"};
  const RepairChange address{"the API 04.04 registration (64-bit view)", "IPAddress", "\"10.0.0.2\"", "\"10.0.0.1\""};
  repairer_.outcome.changes = {created, address};
  const Outcome dry = Ctl({"repair", "--dry-run"});
  EXPECT_EQ(dry.out,
            "the API 05.00 registration (64-bit view): (missing) -> created\n"
            "the API 04.04 registration (64-bit view) IPAddress: \"10.0.0.2\" -> \"10.0.0.1\"\n"
            "repair: nothing was written (dry run)\n");
  EXPECT_EQ(dry.status, kExitProblem) << "a dry run with changes to make leaves the machine as it is";
  EXPECT_EQ(admin_.asked, 0) << "a dry run needs no rights";

  const Outcome done = Ctl({"repair", "--address", "10.0.0.1"});
  EXPECT_EQ(done.status, kExitOk);
  EXPECT_EQ(done.err, "");
  // The address reaches the repairer as text and as an optional, so "not given" stays distinct
  // from any address.
  EXPECT_EQ(repairer_.calls.back(), std::make_pair(std::optional<std::string>("10.0.0.1"), false));

  // The changes from above are still set, so this is a repair that changed something and yet left
  // a problem; the remaining finding decides the exit status.
  repairer_.outcome.remaining = {MakeFinding(FindingCode::LibraryMissing, {"04.04", "32", "C:\\x.dll"})};
  const Outcome remains = Ctl({"repair"});
  EXPECT_EQ(remains.status, kExitProblem);
  EXPECT_NE(remains.err.find("vornctl repair: remains: "), std::string::npos) << remains.err;

  const Outcome json = Ctl({"repair", "--json"});
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed.at("schemaVersion"), 1);
  // The delimiter j is needed because the text itself contains a closing bracket followed by a
  // quote, after "view", which would end a plain raw string there.
  EXPECT_EQ(parsed.at("changes")[0], nlohmann::json::parse(R"j({"place":"the API 05.00 registration (64-bit view)",
      "value":null,"old":"(missing)","new":"created"})j"));
  EXPECT_EQ(parsed.at("remaining")[0].at("code"), "library-missing");
  EXPECT_EQ(parsed.at("in_order"), false);

  // Clears the earlier changes and the remaining finding, so that the obstacle alone causes the
  // next exit status and message.
  repairer_.outcome = RepairOutcome{};
  repairer_.outcome.obstacles = {"the key X cannot be opened for writing"};
  const Outcome blocked = Ctl({"repair"});
  EXPECT_EQ(blocked.status, kExitProblem);
  EXPECT_EQ(blocked.err,
            "vornctl repair: the key X cannot be opened for writing\nvornctl repair: nothing was written\n");

  admin_.held = false;
  // Earlier runs have already filled the list, so the test compares its size before and after
  // instead of expecting it to be empty.
  const std::size_t callsBefore = repairer_.calls.size();
  EXPECT_EQ(Ctl({"repair"}).status, kExitNotAdministrator);
  EXPECT_EQ(repairer_.calls.size(), callsBefore);
  repairer_.outcome = RepairOutcome{};
  // Rights are still withheld at this point, so the success also shows that a dry run works
  // without them.
  const Outcome clean = Ctl({"repair", "--dry-run"});
  EXPECT_EQ(clean.status, kExitOk);
  EXPECT_EQ(clean.out, "repair: nothing to change\nrepair: nothing was written (dry run)\n");
  // Arguments are checked before rights: although `held` is still false, the bad address gives the
  // usage status and not the one for a missing administrator.
  EXPECT_EQ(Ctl({"repair", "--address", "010.0.0.1"}).status, kExitUsage);
}

// Several of these mix a valid option with a bad one, such as a good address with the unknown pair
// 2-3. One bad part refuses the whole request, so nothing is half applied.
TEST_F(CtlCommands, SetOnBadInputAsksNothingAndWritesNothing) {
  const std::vector<std::vector<std::string>> bad = {
      {"set", "--address", "10.78.0.256"},
      {"set", "--address", "10.78.0.9", "--logging", "on:everything"},
      {"set", "--address", "10.78.0.9", "--pins", "6-14=1,2-3=4"},
      {"set", "--dry-run", "--pins", "6-14=99"},
      {"set"},
  };
  for (const auto& arguments : bad) {
    const Outcome run = Ctl(arguments);
    EXPECT_EQ(run.status, kExitUsage) << ::testing::PrintToString(arguments);
    EXPECT_EQ(run.out, "");
    // Counting newlines holds the message to a single line whatever its wording.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(admin_.asked, 0);
  EXPECT_TRUE(writer_.applied.empty());
}

// Unlike a dry repair, a dry set never reaches its service: the arguments alone decide the result,
// so the output speaks of them and not of changes.
TEST_F(CtlCommands, SetDryRunChecksOnly) {
  const Outcome run = Ctl({"set", "--dry-run", "--address", "10.78.0.9"});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.out, "set: the arguments are valid; nothing was written (dry run)\n");
  EXPECT_EQ(admin_.asked, 0) << "a check needs no rights";
  EXPECT_TRUE(writer_.applied.empty());
}

// Rights are asked for before Apply is called, so a refusal cannot leave some registrations
// written and others not.
TEST_F(CtlCommands, SetNeedsAdministratorRightsBeforeTheFirstWrite) {
  admin_.held = false;
  const Outcome run = Ctl({"set", "--address", "10.78.0.9"});
  EXPECT_EQ(run.status, kExitNotAdministrator);
  EXPECT_EQ(run.err, "vornctl set: administrator rights are needed to write the registrations; nothing was written\n");
  EXPECT_TRUE(writer_.applied.empty());
}

// All options arrive in a single Apply call, which lets the writer look at the complete request
// before its first write.
TEST_F(CtlCommands, SetHandsTheWholeRequestToTheWriterOnce) {
  const Outcome run = Ctl({"set", "--address", "10.78.0.9", "--logging", "on", "--pins", "1-9=12"});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  ASSERT_EQ(writer_.applied.size(), 1u);
  EXPECT_EQ(writer_.applied[0].address, "10.78.0.9");
  EXPECT_EQ(writer_.applied[0].logging, LogAllRecords);
  // The pair 1-9 belongs to the last of the four channels; the other three stay empty, meaning
  // "leave as it is", which is not the same as zero.
  EXPECT_EQ(writer_.applied[0].channels, (PinChannels{std::nullopt, std::nullopt, std::nullopt, 12u}));

  // Failures are problems met while writing. Each gets its own line, and the closing "nothing was
  // written" is absent, because other values may have been stored by then. Obstacles, in the next
  // test, are the opposite case.
  writer_.outcome.failures = {"\"Logging\" of the API 04.04 key (32-bit view): Windows error 5",
                              "\"Logging\" of the API 05.00 key (32-bit view): Windows error 5"};
  const Outcome failed = Ctl({"set", "--logging", "off"});
  EXPECT_EQ(failed.status, kExitProblem);
  EXPECT_EQ(failed.err,
            "vornctl set: \"Logging\" of the API 04.04 key (32-bit view): Windows error 5\n"
            "vornctl set: \"Logging\" of the API 05.00 key (32-bit view): Windows error 5\n");
  // The failed call counts too, since the fake records a request before it returns its outcome.
  EXPECT_EQ(writer_.applied.size(), 2u);
}

TEST_F(CtlCommands, SetNamesEveryObstacleAndSaysNothingWasWritten) {
  // The second text is split after \x9b on purpose: a hex escape takes all hex digits that follow,
  // so "\x9b1m" would be read as 0x9b1. The raw 0x9B and the escape character are terminal control
  // codes, placed in a key name to see that they come out escaped.
  writer_.outcome.obstacles = {
      "the key HKEY_LOCAL_MACHINE\\Software\\PassThruSupport.04.04\\Ger\xE4te (32-bit view) "
      "cannot be opened for writing (Windows error 5)",
      "the key HKEY_LOCAL_MACHINE\\Software\\PassThruSupport.04.04\\x\x1b[2J\x9b"
      "1m (32-bit view) "
      "cannot be opened for writing (Windows error 5)",
      "C:\\windows\\ZIVORN.ini cannot be opened for writing (Windows error 5)"};
  const Outcome run = Ctl({"set", "--address", "10.78.0.9"});
  EXPECT_EQ(run.status, kExitProblem);
  EXPECT_EQ(run.out, "");
  // The texts get different treatment on their way to the console: the letter 0xE4 becomes code
  // page 850's 0x84, while control characters are written as code points. The last line appears
  // once, after all the obstacles.
  EXPECT_EQ(run.err,
            "vornctl set: the key HKEY_LOCAL_MACHINE\\Software\\PassThruSupport.04.04\\Ger\x84te (32-bit view) "
            "cannot be opened for writing (Windows error 5)\n"
            "vornctl set: the key HKEY_LOCAL_MACHINE\\Software\\PassThruSupport.04.04\\x<U+001B>[2J<U+009B>1m "
            "(32-bit view) cannot be opened for writing (Windows error 5)\n"
            "vornctl set: C:\\windows\\ZIVORN.ini cannot be opened for writing (Windows error 5)\n"
            "vornctl set: nothing was written\n");
}

// The exit status depends on how severe the findings are, not on whether there are any: the badly
// written address leaves it at success, and the missing value added later turns it into a problem.
TEST_F(CtlCommands, StatusExitFollowsTheFindings) {
  RegistrationReport registration;
  registration.found = true;
  registration.keyName = "Zandor Instruments - VORN";
  gatherer_.report.registrations.push_back(registration);
  gatherer_.report.findings.push_back(MakeFinding(FindingCode::AddressNotDottedIPv4, {"x", "04.04", "32"}));

  const Outcome warning = Ctl({"status"});
  EXPECT_EQ(warning.status, kExitOk);
  // The command prints exactly what the renderer gives for this report. That holds because the
  // report is plain ASCII here, which the output conversion leaves unchanged.
  EXPECT_EQ(warning.out, RenderStatusText(gatherer_.report));

  gatherer_.report.findings.push_back(MakeFinding(FindingCode::ValueMissing, {"PortNum", "04.04", "32"}));
  const Outcome error = Ctl({"status", "--json"});
  EXPECT_EQ(error.status, kExitProblem);
  const nlohmann::json json = nlohmann::json::parse(error.out);
  // Index 1, because the warning from the first run is still in the report and findings keep their
  // order.
  EXPECT_EQ(json["findings"][1]["code"], "value-missing");
  // Without the option the key is missing altogether, not null, so a reader can tell "not asked
  // for" from a probe without a result.
  EXPECT_FALSE(json.contains("probe"));
  EXPECT_TRUE(probe_.calls.empty()) << "no connection attempt without --probe";
}

// The probe result is added to the report, but even a refused connection leaves the exit status to
// the findings.
TEST_F(CtlCommands, StatusProbeAddsTheRegisteredTarget) {
  target_.stored = RegisteredAddress{std::string("10.78.0.2"), 7000u};
  probe_.outcome = {ProbeResult::Refused, WindowsStatus(10061)};
  const Outcome text = Ctl({"status", "--probe"});
  EXPECT_NE(text.out.find("\nProbe 10.78.0.2:7000: refused\n"), std::string::npos) << text.out;
  EXPECT_EQ(text.status, kExitOk) << "the probe is no finding";
  const Outcome json = Ctl({"status", "--probe", "--json"});
  EXPECT_EQ(nlohmann::json::parse(json.out)["probe"]["result"], "refused");
  // One connection attempt for each of the two runs, as the first result is not kept for the
  // second.
  EXPECT_EQ(probe_.calls.size(), 2u);
}

// A script has to be able to tell a search that could not run from one that found nothing, hence a
// separate exit status and no output, not even an empty JSON document.
TEST_F(CtlCommands, AFailedSearchIsNotAQuietNetwork) {
  search_.winsockError = WindowsStatus(10048);
  for (const char* json : {"", "--json"}) {
    // The empty string only marks the run without the option; it is not passed on as an argument.
    const Outcome run =
        Ctl(*json != '\0' ? std::vector<std::string>{"detect", json} : std::vector<std::string>{"detect"});
    EXPECT_EQ(run.status, kExitSearchFailed);
    EXPECT_NE(run.status, kExitProblem) << "not \"no device answered\"";
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "searching...\nvornctl detect: the search failed: Windows Sockets error 10048 (address in use)\n");
  }
  // The fake has no message for 10093, so the brackets are left out rather than printed empty.
  search_.winsockError = WindowsStatus(10093);
  EXPECT_EQ(Ctl({"detect"}).err, "searching...\nvornctl detect: the search failed: Windows Sockets error 10093\n")
      << "an error Windows has no message for is named by its code";
}

// Registry text enters as single bytes and leaves in two encodings: "ä" goes from E4 to C3 A4 in
// JSON, and from there to 84 on the console. Vendor, name, directory and finding text are checked
// in one form or both, since a field that missed the conversion would spoil the whole document.
TEST_F(CtlCommands, StatusGivesRegistryTextAsUtf8InJsonAndInTheConsolesCodePageAsText) {
  RegistrationReport registration;
  registration.found = true;
  registration.keyName = "Zandor Instruments - VORN";
  registration.loggingDirectory = "C:\\Programme\\Ger\xE4te\\Logs";
  gatherer_.report.registrations.push_back(registration);
  // "Brücke" is split after \xFC because the following "c" is a hex digit and would be read as
  // part of the escape. "Geräte" needs no split, as "t" is none.
  gatherer_.report.others.push_back({"Ger\xE4tebau",
                                     "Br\xFC"
                                     "cke",
                                     "C:\\x.dll", ApiVersion::V0404, RegView::Own32});
  // The key name enters through the arguments of a finding, so text composed from a template has
  // to be converted as well as the plain fields.
  gatherer_.report.findings.push_back(
      MakeFinding(FindingCode::KeyUnreadable, {"Software\\PassThruSupport.04.04\\Ger\xE4te", "32", "5", "why"}));

  const nlohmann::json json = nlohmann::json::parse(Ctl({"status", "--json"}).out);
  EXPECT_EQ(json["other_registrations"][0]["vendor"], "Ger\xC3\xA4tebau");
  EXPECT_EQ(json["other_registrations"][0]["name"],
            "Br\xC3\xBC"
            "cke");
  EXPECT_EQ(json["registrations"][0]["logging_directory"], "C:\\Programme\\Ger\xC3\xA4te\\Logs");
  EXPECT_NE(json["findings"][0]["text"].get<std::string>().find("Ger\xC3\xA4te"), std::string::npos);

  const std::string text = Ctl({"status"}).out;
  EXPECT_NE(text.find("Ger\x84tebau"), std::string::npos) << text;
  EXPECT_NE(text.find("Programme\\Ger\x84te\\Logs"), std::string::npos) << text;
  // The fake never writes 0xE4, so finding that byte anywhere in the output means that some text
  // skipped the conversion.
  EXPECT_EQ(text.find('\xE4'), std::string::npos) << "every registry text goes through the console's code page";
}

// A note is the mildest of the severities used in these tests: it is printed and listed in the
// JSON, but leaves the exit status at success.
TEST_F(CtlCommands, StatusNoteLeavesTheExitStatusAlone) {
  RegistrationReport registration;
  registration.found = true;
  gatherer_.report.registrations.push_back(registration);
  gatherer_.report.findings.push_back(MakeFinding(FindingCode::RegistrationReadOnly, {"04.04", "32", "5"}));
  const Outcome run = Ctl({"status"});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_NE(run.out.find("note  registration-read-only  the API 04.04 key (32-bit view) can be read but not written"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(nlohmann::json::parse(Ctl({"status", "--json"}).out)["findings"][0]["severity"], "note");
  // Added behind the note, this finding changes the status, so a harmless first finding does not
  // hide a worse one after it.
  gatherer_.report.findings.push_back(MakeFinding(FindingCode::KeyUnreadable, {"x", "32", "5", "why"}));
  EXPECT_EQ(Ctl({"status"}).status, kExitProblem);
}

// An exception from a service is caught in RunCtl and becomes one line with its text. The progress
// line stays in front of it, since it was written before the search began.
TEST_F(CtlCommands, AFailingServiceEndsWithOneLineAndOne) {
  search_.throws = true;
  const Outcome run = Ctl({"detect"});
  EXPECT_EQ(run.status, kExitProblem);
  EXPECT_EQ(run.err, "searching...\nvornctl: out of sockets\n");
}

}  // namespace
}  // namespace vorn::testing
