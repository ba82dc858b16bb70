#include "ctl/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "settings/dotted_ipv4.h"

namespace vorn::ctl {
namespace {

constexpr char kProgram[] = "vornctl";

// CLI11's messages, on one line whatever they hold.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

ParsedCommandLine Print(std::string text) { return {ParsedCommandLine::Outcome::Print, std::move(text), {}}; }

ParsedCommandLine UsageError(const std::string& message) {
  return {ParsedCommandLine::Outcome::UsageError, std::string(kProgram) + ": " + OneLine(message), {}};
}

// The option values as CLI11 fills them, before they become a command.
struct Collected {
  StatusOptions status;
  DetectOptions detect;
  bool setDryRun = false;
  std::string setAddress;
  std::string setLogging;
  std::vector<std::string> setPins;
  int probeMilliseconds = static_cast<int>(kDefaultProbeBound.count());
  std::string probeAddress;
  int probePort = 0;
};

// The value of an option that was given, else nothing.
template <class Value>
std::optional<Value> IfGiven(const CLI::Option* option, const Value& value) {
  return option->count() > 0 ? std::optional<Value>(value) : std::nullopt;
}

}  // namespace

ParsedCommandLine ParseCtlCommandLine(const std::vector<std::string>& arguments, std::string_view version) {
  CLI::App app("Checks and sets the VORN pass-thru registrations, and finds and probes devices.", kProgram);
  app.set_version_flag("--version", std::string(kProgram) + " " + std::string(version), "Print the product version");
  app.require_subcommand(1);
  app.fallthrough(false);
  app.footer(
      "Exit status: 0 success; 1 an error finding, no device, not reachable or a failed write; "
      "2 a usage error; 3 set without administrator rights; 4 a part this build does not have.");

  Collected c;
  CLI::App* status =
      app.add_subcommand("status", "Show the registrations, the address in ZIVORN.ini and what is wrong");
  status->add_flag("--json", c.status.json, "One JSON object instead of the text report");
  status->add_flag("--probe", c.status.probe, "Add a connection attempt to the registered address");

  CLI::App* detect = app.add_subcommand("detect", "Search the LAN for devices (multicast DNS), as the dialog's Detect");
  detect->add_option("--quiet-seconds", c.detect.quietSeconds, "Stop once the network is quiet this long (1 to 20)")
      ->check(CLI::Range(1, kMaxQuietSeconds).description(""))
      ->type_name("SECONDS")
      ->capture_default_str();
  detect->add_flag("--json", c.detect.json, "One JSON object instead of text");

  CLI::App* set = app.add_subcommand("set", "Write the device address, logging and pin switching as the dialog's OK");
  const CLI::Option* setAddress =
      set->add_option("--address", c.setAddress, "Device address, dotted IPv4 (e.g. 192.168.1.20)")
          ->type_name("ADDRESS");
  const CLI::Option* setLogging =
      set->add_option("--logging", c.setLogging,
                      "off, on (error, trace, data; overwrite) or on:LIST of error,trace,data,append")
          ->type_name("off|on[:LIST]");
  set->add_option("--pins", c.setPins, "PAIR=CHANNEL,... with PAIR 6-14, 3-11, 12-13 or 1-9 and CHANNEL 1 to 12")
      ->type_name("PAIR=CHANNEL,...");
  set->add_flag("--dry-run", c.setDryRun, "Check the arguments only; write nothing");

  CLI::App* probe = app.add_subcommand("probe", "Try a TCP connection to the registered address and port");
  probe->add_option("--timeout-ms", c.probeMilliseconds, "Bound of the attempt in milliseconds (1 to 60000)")
      ->check(CLI::Range(kMinProbeMilliseconds, kMaxProbeMilliseconds).description(""))
      ->type_name("MS")
      ->capture_default_str();
  const CLI::Option* probeAddress =
      probe->add_option("--address", c.probeAddress, "Try this dotted IPv4 address instead of the registered one")
          ->type_name("ADDRESS");
  const CLI::Option* probePort =
      probe->add_option("--port", c.probePort, "Try this port (1 to 65535) instead of the registered one")
          ->check(CLI::Range(1, 65535).description(""))
          ->type_name("PORT");

  for (CLI::App* command : {status, detect, set, probe}) command->fallthrough(false);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return Print(app.help());
  } catch (const CLI::CallForAllHelp&) {
    return Print(app.help("", CLI::AppFormatMode::All));
  } catch (const CLI::CallForVersion& e) {
    return Print(std::string(e.what()) + "\n");
  } catch (const CLI::RequiredError& e) {
    if (app.get_subcommands().empty()) {
      if (arguments.empty())
        return UsageError("a command is needed: status, detect, set or probe (see vornctl --help)");
      return UsageError("\"" + arguments.front() + "\" is not a command: status, detect, set or probe");
    }
    return UsageError(e.what());
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }

  ParsedCommandLine parsed;
  parsed.outcome = ParsedCommandLine::Outcome::Run;
  if (status->parsed()) {
    parsed.command = c.status;
  } else if (detect->parsed()) {
    parsed.command = c.detect;
  } else if (set->parsed()) {
    std::string error;
    const SetArgumentTexts texts{IfGiven(setAddress, c.setAddress), IfGiven(setLogging, c.setLogging), c.setPins};
    std::optional<RequestedChanges> changes = CheckSetArguments(texts, &error);
    if (!changes) return UsageError(error);
    parsed.command = SetOptions{std::move(*changes), c.setDryRun};
  } else {
    ProbeOptions options;
    options.bound = std::chrono::milliseconds(c.probeMilliseconds);
    if (probeAddress->count() > 0) {
      options.address = ParseDottedIPv4(c.probeAddress);
      if (!options.address) {
        return UsageError("--address: \"" + c.probeAddress + "\" is not a dotted IPv4 address");
      }
    }
    if (probePort->count() > 0) options.port = static_cast<std::uint16_t>(c.probePort);
    parsed.command = options;
  }
  return parsed;
}

}  // namespace vorn::ctl
