// The status report: the findings table, the exit status it gives, and the
// text and JSON renderings of a report filled by hand.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

#include "base/printable_text.h"
#include "ctl/json_output.h"
#include "ctl/status_json.h"
#include "ctl/status_report.h"
#include "ctl/status_text.h"

namespace vorn::testing {
using namespace vorn::ctl;
namespace {

// Follows findings and reports from their source to what the user reads. A FindingCode selects a
// table entry with an id, a severity and a format; MakeFinding fills that format, and
// ComposeFinding does it again with display functions the caller picks. StatusExitStatus then
// reduces a list of findings to 0 or 1. RenderStatusText and StatusJson both take a StatusReport,
// which the tests fill directly, so no registry or network is needed. SampleReport builds a fresh
// one per call, so a test can add a probe without touching another.
TEST(FindingKinds, OneStableEntryPerCode) {
  const struct {
    FindingCode code;
    const char* id;
    Severity severity;
  } expected[] = {
      {FindingCode::RegistrationMissing, "registration-missing", Severity::Error},
      {FindingCode::KeyUnreadable, "key-unreadable", Severity::Error},
      {FindingCode::DuplicateIdentity, "duplicate-identity", Severity::Error},
      {FindingCode::ValueMissing, "value-missing", Severity::Error},
      {FindingCode::ValueWrongKind, "value-wrong-kind", Severity::Error},
      {FindingCode::LibraryMissing, "library-missing", Severity::Error},
      {FindingCode::LibraryMachineMismatch, "library-machine", Severity::Error},
      {FindingCode::ProductVersionDiffers, "product-version", Severity::Error},
      {FindingCode::ConfigApplicationMissing, "config-application-missing", Severity::Error},
      {FindingCode::AddressesDisagree, "addresses-disagree", Severity::Error},
      {FindingCode::AddressNotDottedIPv4, "address-not-ipv4", Severity::Warning},
      {FindingCode::RegistrationReadOnly, "registration-read-only", Severity::Note},
  };
  // A kind added to the table fails here until it has a row below. The ids deserve that care
  // because the JSON output gives them as "code".
  ASSERT_EQ(std::size(kFindingKinds), std::size(expected));
  std::set<std::string> ids;
  for (const auto& e : expected) {
    // Comparing the entry's own code with the one asked for shows that the lookup found the right
    // entry, not just some entry.
    const FindingKind& kind = KindOf(e.code);
    EXPECT_EQ(kind.code, e.code) << e.id;
    EXPECT_STREQ(kind.id, e.id);
    EXPECT_EQ(kind.severity, e.severity) << e.id;
    // insert reports false in second when the id is already in the set, so two codes sharing an id
    // fail here.
    EXPECT_TRUE(ids.insert(kind.id).second) << e.id;
    // The format takes exactly as many arguments as the entry declares.
    std::size_t placeholders = 0;
    // Each round cuts the view just past the next "{}", 2 being its length, so a format such as
    // "{} and {}" counts 2. The condition has already found one, so the find in the step cannot
    // return npos.
    for (std::string_view f = kind.format; f.find("{}") != std::string_view::npos; f.remove_prefix(f.find("{}") + 2)) {
      ++placeholders;
    }
    EXPECT_EQ(placeholders, kind.arguments) << e.id;
  }
}

// Arguments go into the placeholders from left to right. Inserted text is not scanned again:
// otherwise the "{}" given as a value name in the last case would swallow "04.04".
TEST(MakeFinding, FillsTheFormatInOrder) {
  EXPECT_EQ(MakeFinding(FindingCode::RegistrationMissing, {"05.00", "64"}).text,
            "the API 05.00 registration is missing from the 64-bit view");
  EXPECT_EQ(MakeFinding(FindingCode::ValueWrongKind, {"PortNum", "04.04", "32", "text", "a number"}).text,
            "\"PortNum\" in the API 04.04 key (32-bit view) is stored as text, not as a number");
  // With too few arguments the unfilled place shows "?", so the finding can still be reported.
  EXPECT_EQ(MakeFinding(FindingCode::RegistrationMissing, {"05.00"}).text,
            "the API 05.00 registration is missing from the ?-bit view");
  // Arguments beyond the last placeholder are dropped.
  EXPECT_EQ(MakeFinding(FindingCode::RegistrationMissing, {"05.00", "32", "surplus"}).text,
            "the API 05.00 registration is missing from the 32-bit view");
  // Braces inside an argument are text, not placeholders.
  EXPECT_EQ(MakeFinding(FindingCode::ValueMissing, {"{}", "04.04", "32"}).text,
            "\"{}\" is missing from the API 04.04 key (32-bit view)");
}

// Values in quotes, so that " 10.0.0.1" and "10.0.0.1" can be told apart;
// our own words as they are. Each is shown by the functions given.
TEST(ComposeFinding, QuotesValuesAndShowsEachPartAsAsked) {
  // A plain string counts as one of our words and stays bare, while Value marks text that was read
  // and gets quotes. That keeps a bare (none) distinct from a stored text with the same letters.
  const Finding disagree = MakeFinding(FindingCode::AddressesDisagree, {FindingArgument::Value(" 10.0.0.1"),
                                                                        FindingArgument::Value("10.0.0.1"), "(none)"});
  EXPECT_EQ(disagree.text,
            "the addresses disagree: API 04.04 32-bit view \" 10.0.0.1\", API 04.04 64-bit view \"10.0.0.1\", "
            "ZIVORN.ini (none)");
  const Finding quote =
      MakeFinding(FindingCode::AddressNotDottedIPv4, {FindingArgument::Value("1.2\"3"), "04.04", "32"});
  // The quote inside the value comes out as <U+0022>, so it cannot be taken for the end of the
  // quoted text.
  EXPECT_EQ(ComposeFinding(quote, Printable, Quoted),
            "IPAddress \"1.2<U+0022>3\" of the API 04.04 key (32-bit view) is not a dotted IPv4 address");
  // The brackets show which function received each part: words go to the first, values to the
  // second. The value arrives raw, without quotes or escapes, so a Finding has to keep its
  // arguments and not just the finished text.
  EXPECT_EQ(ComposeFinding(
                quote, [](std::string_view word) { return "[" + std::string(word) + "]"; },
                [](std::string_view value) { return "<" + std::string(value) + ">"; }),
            "IPAddress <1.2\"3> of the API [04.04] key ([32]-bit view) is not a dotted IPv4 address");
}

TEST(StatusExitStatus, OneOnlyForAnError) {
  const Finding warning = MakeFinding(FindingCode::AddressNotDottedIPv4, {FindingArgument::Value("x"), "04.04", "32"});
  const Finding error = MakeFinding(FindingCode::LibraryMissing, {"04.04", "32", FindingArgument::Value("C:\\x.dll")});
  EXPECT_EQ(StatusExitStatus({}), 0);
  EXPECT_EQ(StatusExitStatus({warning}), 0);
  // An error behind a warning must still count; looking at the first finding alone would give 0.
  EXPECT_EQ(StatusExitStatus({warning, error}), 1);
  EXPECT_EQ(StatusExitStatus({error}), 1);
}

// A machine with one good registration, one missing, and one of each other part.
StatusReport SampleReport() {
  StatusReport report;
  RegistrationReport found;
  found.api = ApiVersion::V0404;
  found.view = RegView::Own32;
  found.found = true;
  found.keyName = "Zandor Instruments - VORN";
  found.address = "192.168.1.1";
  found.port = 7000;
  found.logging = LogAllRecords;
  // The third pair is left empty so that both renderings have to show a pin value that is not
  // stored.
  found.pins = {1u, 2u, std::nullopt, 4u};
  found.productVersion = "4.4.32";
  found.functionLibrary = "C:\\windows\\syswow64\\j2534VORN32.dll";
  found.configApplication = "C:\\VORN\\VORNConfig.exe";
  found.loggingDirectory = "C:\\VORN\\Logs";
  report.registrations.push_back(found);
  // Only api and view are set. The rest keeps its defaults, with found false, which the text gives
  // as "not found" and the JSON as nulls.
  RegistrationReport missing;
  missing.api = ApiVersion::V0500;
  missing.view = RegView::Native64;
  report.registrations.push_back(missing);
  report.iniAddress = "192.168.1.2";
  report.findings.push_back(MakeFinding(FindingCode::RegistrationMissing, {"05.00", "64"}));
  // This finding concerns a view that has no registration in the report, and the differing ini
  // address above brings no finding of its own. The renderers print the findings they are given
  // and derive none.
  report.findings.push_back(
      MakeFinding(FindingCode::AddressNotDottedIPv4, {FindingArgument::Value("192.168.1"), "04.04", "64"}));
  // The two entries differ in length, so each column's width is set by its longest cell, quotes
  // included.
  report.others.push_back({"Acme", "Bridge 2000", "C:\\acme\\bridge32.dll", ApiVersion::V0404, RegView::Own32});
  report.others.push_back({"Other Tools Ltd", "OT", "C:\\ot\\ot64.dll", ApiVersion::V0500, RegView::Native64});
  return report;
}

TEST(RenderStatusText, AlignedSections) {
  StatusReport report = SampleReport();
  // SampleReport has no probe, so it is added here. A timeout prints only its words, with no
  // status number.
  report.probe = ProbeReport{"192.168.1.1:7000", ProbeOutcome{ProbeResult::TimedOut, kWindowsSuccess}, ""};
  // The whole text is compared, so spacing counts. Values start two spaces after the longest
  // label, "DWCAN J1962 Pins 12, 13", and stored texts are quoted while numbers are not.
  EXPECT_EQ(RenderStatusText(report),
            "API 04.04, 32-bit view: \"Zandor Instruments - VORN\"\n"
            "  IPAddress                \"192.168.1.1\"\n"
            "  PortNum                  7000\n"
            "  Logging                  0x00000007  error, trace, data, overwrite\n"
            "  DWCAN J1962 Pins 6, 14   1\n"
            "  DWCAN J1962 Pins 3, 11   2\n"
            "  DWCAN J1962 Pins 12, 13  (not stored)\n"
            "  DWCAN J1962 Pins 1, 9    4\n"
            "  ProductVersion           \"4.4.32\"\n"
            "  FunctionLibrary          \"C:\\windows\\syswow64\\j2534VORN32.dll\"\n"
            "  ConfigApplication        \"C:\\VORN\\VORNConfig.exe\"\n"
            "  LoggingDirectory         \"C:\\VORN\\Logs\"\n"
            "API 05.00, 64-bit view: not found\n"
            "\n"
            "ZIVORN.ini IPAddress: \"192.168.1.2\"\n"
            "\n"
            "Findings:\n"
            "  error    registration-missing  the API 05.00 registration is missing from the 64-bit view\n"
            "  warning  address-not-ipv4      IPAddress \"192.168.1\" of the API 04.04 key (64-bit view) is not a "
            "dotted IPv4 address\n"
            "\n"
            "Other J2534 registrations:\n"
            "  API    View  Vendor             Name           Library\n"
            "  04.04  32    \"Acme\"             \"Bridge 2000\"  \"C:\\acme\\bridge32.dll\"\n"
            "  05.00  64    \"Other Tools Ltd\"  \"OT\"           \"C:\\ot\\ot64.dll\"\n"
            "\n"
            "Probe 192.168.1.1:7000: timed out\n");
}

TEST(RenderStatusText, EmptyPartsAndUnprintableText) {
  StatusReport report;
  RegistrationReport r;
  r.found = true;
  // A line break in a stored name must not start a new line in the report, where it could pass for
  // one of the report's own.
  r.keyName = "VORN\r\nInjected line";
  r.address = "1.2.3.4\x1b[2J";
  // The literal is split because a hex escape takes every hex digit that follows: written
  // together, the 2 of "2J" would become part of \x9B.
  r.productVersion =
      "4.4 \xC2\x9B"
      "2J";  // C1 CSI, as UTF-8
  report.registrations.push_back(r);
  // With no outcome, the problem text takes the place of the result, and the line names no target.
  report.probe = ProbeReport{"", std::nullopt, "IPAddress is not stored"};
  const std::string text = RenderStatusText(report);
  EXPECT_NE(text.find("API 04.04, 32-bit view: \"VORN<U+000D><U+000A>Injected line\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"1.2.3.4<U+001B>[2J\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"4.4 <U+009B>2J\""), std::string::npos) << text;
  // Findings carry stored text too, so the same escaping is checked for a value inside a finding's
  // sentence.
  StatusReport found;
  found.findings.push_back(MakeFinding(FindingCode::AddressNotDottedIPv4,
                                       {FindingArgument::Value("1.2.3.4\x1b]0;title\x07"), "04.04", "32"}));
  const std::string findings = RenderStatusText(found);
  EXPECT_NE(findings.find("IPAddress \"1.2.3.4<U+001B>]0;title<U+0007>\" of the API 04.04 key"), std::string::npos)
      << findings;
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and fail the
  // comparison.
  for (const char c : text + findings) {
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "a raw control byte " << int(c);
  }
  // The loop above cannot catch this one, since 0xC2 and 0x9B are both above 0x20; the encoded
  // control character needs its own search.
  EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos) << text;
  EXPECT_NE(text.find("  LoggingDirectory         (not stored)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ZIVORN.ini IPAddress: (not stored)\n"), std::string::npos) << text;
  // Empty sections keep their heading and say (none), so a reader can tell an empty list from a
  // section that was left out.
  EXPECT_NE(text.find("Findings:\n  (none)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Other J2534 registrations:\n  (none)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nProbe: IPAddress is not stored\n"), std::string::npos) << text;
}

TEST(StatusJson, OneObjectWithEveryPart) {
  StatusReport report = SampleReport();
  // The report is dumped to text and parsed back, so the checks apply to what a reader of the
  // output would get.
  const nlohmann::json json = nlohmann::json::parse(DumpJson(StatusJson(report)));

  EXPECT_EQ(json.at("schemaVersion"), 1);
  // The size is asserted first because json is const, and operator[] on a const array does not
  // check its index.
  ASSERT_EQ(json.at("registrations").size(), 2u);
  const nlohmann::json& found = json["registrations"][0];
  EXPECT_EQ(found.at("api"), "04.04");
  EXPECT_EQ(found.at("view"), "32");
  EXPECT_EQ(found.at("found"), true);
  EXPECT_EQ(found.at("key_name"), "Zandor Instruments - VORN");
  EXPECT_EQ(found.at("ip_address"), "192.168.1.1");
  EXPECT_EQ(found.at("port"), 7000);
  EXPECT_EQ(found.at("logging").at("word"), 7);
  EXPECT_EQ(found.at("logging").at("meaning"), nlohmann::json({"error", "trace", "data", "overwrite"}));
  // A pair without a stored channel stays in the object as null, so all four names are present for
  // a found registration.
  EXPECT_EQ(found.at("pins"), nlohmann::json::parse(R"({"6-14":1,"3-11":2,"12-13":null,"1-9":4})"));
  EXPECT_EQ(found.at("product_version"), "4.4.32");
  EXPECT_EQ(found.at("function_library"), "C:\\windows\\syswow64\\j2534VORN32.dll");
  EXPECT_EQ(found.at("config_application"), "C:\\VORN\\VORNConfig.exe");
  EXPECT_EQ(found.at("logging_directory"), "C:\\VORN\\Logs");

  const nlohmann::json& missing = json["registrations"][1];
  EXPECT_EQ(missing.at("api"), "05.00");
  EXPECT_EQ(missing.at("view"), "64");
  EXPECT_EQ(missing.at("found"), false);
  for (const char* key : {"key_name", "ip_address", "port", "logging", "product_version", "function_library",
                          "config_application", "logging_directory"}) {
    // at throws when the key is absent, so this demands that the key is present and null, not
    // merely missing.
    EXPECT_TRUE(missing.at(key).is_null()) << key;
  }

  EXPECT_EQ(json.at("ini_address"), "192.168.1.2");
  ASSERT_EQ(json.at("findings").size(), 2u);
  // Comparing the whole object also fails on a key too many, which separate checks of each field
  // would let through.
  EXPECT_EQ(json["findings"][0], nlohmann::json::parse(R"({"code":"registration-missing","severity":"error",
      "text":"the API 05.00 registration is missing from the 64-bit view"})"));
  EXPECT_EQ(json["findings"][1].at("severity"), "warning");
  ASSERT_EQ(json.at("other_registrations").size(), 2u);
  EXPECT_EQ(json["other_registrations"][1], nlohmann::json::parse(R"({"vendor":"Other Tools Ltd","name":"OT",
      "library":"C:\\ot\\ot64.dll","api":"05.00","view":"64"})"));
  // Unlike the parts above that become null, an unset probe leaves its key out altogether.
  EXPECT_FALSE(json.contains("probe")) << "only with --probe";
}

TEST(StatusJson, ProbeAndTextThatIsNotUtf8) {
  StatusReport report;
  RegistrationReport r;
  r.found = true;
  r.keyName = "VORN";
  r.productVersion = "3.04 \xB5s";  // Windows-1252 micro sign: not UTF-8
  report.registrations.push_back(r);
  // 10061 is the Windows Sockets code for a refused connection. The JSON gives just the word
  // "refused", without the number.
  report.probe = ProbeReport{"10.78.0.2:7000", ProbeOutcome{ProbeResult::Refused, WindowsStatus(10061)}, ""};
  const nlohmann::json json = nlohmann::json::parse(DumpJson(StatusJson(report)));
  // The lone 0xB5 byte comes back as U+FFFD, the replacement character, and the text around it
  // survives. By default the library's dump throws on invalid UTF-8, which would lose the whole
  // report over one byte.
  EXPECT_EQ(json["registrations"][0].at("product_version"), "3.04 \xEF\xBF\xBDs");
  EXPECT_EQ(json.at("probe"),
            nlohmann::json::parse(R"({"target":"10.78.0.2:7000","result":"refused","problem":null})"));
  EXPECT_TRUE(json.at("ini_address").is_null());
}

}  // namespace
}  // namespace vorn::testing
