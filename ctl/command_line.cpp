/*
 * Builds the CLI11 parser, runs it and turns what happens into a ParsedCommandLine. Each command's
 * Add function registers its options and passes them, once parsed, to one callback that stores
 * them in the result. Help, version and errors leave the parser as exceptions and become Print or
 * UsageError.
 */
#include "ctl/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>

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

}  // namespace

ParsedCommandLine ParseCtlCommandLine(const std::vector<std::string>& arguments, std::string_view version) {
  CLI::App app("Checks and sets the VORN pass-thru registrations, and finds and probes devices.", kProgram);
  app.set_version_flag("--version", std::string(kProgram) + " " + std::string(version), "Print the product version");
  app.require_subcommand(1);
  // An option that a command does not know is not tried on the main program, so `detect --version`
  // is a usage error.
  app.fallthrough(false);
  app.footer(
      "Exit status: 0 success; 1 an error finding, no device, not reachable, set or repair found something in the "
      "way or a write failed, or something remains after repair; 2 a usage error; 3 set or repair without "
      "administrator rights; 4 the detect search failed.");

  ParsedCommandLine parsed;
  parsed.outcome = ParsedCommandLine::Outcome::Run;
  // The type of the options picks the alternative of the CtlCommand variant.
  const auto choose = [&parsed](const auto& options) { parsed.command = options; };
  AddStatusCommand(app, choose);
  AddDetectCommand(app, choose);
  AddSetCommand(app, choose);
  AddProbeCommand(app, choose);
  AddRepairCommand(app, choose);
  // Given a filter, get_subcommands lists the registered commands; without one, as further down,
  // those found on the command line.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) command->fallthrough(false);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    // The other exceptions caught here derive from ParseError, so its handler has to come last.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // When a command was named before --help, CLI11 gives that command's help.
    return Print(app.help());
  } catch (const CLI::CallForAllHelp&) {
    return Print(app.help("", CLI::AppFormatMode::All));
  } catch (const CLI::CallForVersion& e) {
    return Print(std::string(e.what()) + "\n");
  } catch (const CLI::RequiredError& e) {
    // A required option missing within a command would land here too, but then a command has been
    // parsed and CLI11's own message serves.
    if (app.get_subcommands().empty()) {
      if (arguments.empty())
        return UsageError("a command is needed: status, detect, set, probe or repair (see vornctl --help)");
      return UsageError("\"" + arguments.front() + "\" is not a command: status, detect, set, probe or repair");
    }
    return UsageError(e.what());
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  return parsed;
}

}  // namespace vorn::ctl
