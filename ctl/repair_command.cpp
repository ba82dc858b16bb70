/*
 * Defines the repair command: its options on the command line, and the run that reports what the
 * repairer did. The parser's callback turns the parsed texts into RepairOptions and passes them to
 * `chosen`; RunCommand later checks for administrator rights, calls the repairer once and prints
 * the outcome. Changes go to `out` as text or JSON, while obstacles, failures and remaining
 * findings go to `err` in both forms.
 */
#include "ctl/repair_command.h"

#include <CLI/CLI.hpp>

#include "ctl/address_option.h"
#include "ctl/exit_status.h"
#include "ctl/json_output.h"

namespace vorn::ctl {
namespace {

// The parser writes into these fields while it reads the arguments, after AddRepairCommand has
// returned.
struct RepairTexts {
  std::string address;
  bool dryRun = false;
  bool json = false;
};

// Starting from array() makes an empty list print as [] and not as null.
nlohmann::ordered_json Lines(const std::vector<std::string>& lines, TextConversion& text) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const std::string& line : lines) list.push_back(text.AnsiToUtf8(line));
  return list;
}

}  // namespace

void AddRepairCommand(CLI::App& app, Chosen<RepairOptions> chosen) {
  // The callback holds a copy of this pointer, which keeps the fields alive for as long as the
  // parser may write to them.
  auto texts = std::make_shared<RepairTexts>();
  CLI::App* command = app.add_subcommand(
      "repair", "Restore every registration, its fixed values and paths, and one address everywhere");
  const CLI::Option* address =
      command
          ->add_option("--address", texts->address,
                       "The address for every place (dotted IPv4), instead of the one the dialog shows")
          ->check(DottedIPv4Validator())
          ->type_name("ADDRESS");
  command->add_flag("--dry-run", texts->dryRun, "List each change; write nothing");
  command->add_flag("--json", texts->json, "One JSON object instead of text");
  command->callback([texts, address, chosen] {
    RepairOptions options;
    // Left empty when the option is not given, which makes the repairer use the address it reads
    // from the kept settings.
    if (address->count() > 0) options.address = texts->address;
    options.dryRun = texts->dryRun;
    options.json = texts->json;
    chosen(options);
  });
}

int RunCommand(const RepairOptions& options, CtlServices& services, std::ostream& out, std::ostream& err) {
  if (!options.dryRun && !services.admin.Held()) {
    err << "vornctl repair: administrator rights are needed to write the registrations; nothing was written"
        << std::endl;
    return kExitNotAdministrator;
  }
  const RepairOutcome outcome = services.repairer.Repair(options.address, options.dryRun);
  // InOrder() does not look at the changes, so a dry run needs the second test. One listed change
  // with nothing remaining is in order after a real run, but not after a dry run, where the change
  // is still to be made.
  const bool inOrder = outcome.InOrder() && (!options.dryRun || outcome.changes.empty());
  TextConversion& text = services.text;
  if (options.json) {
    nlohmann::ordered_json changes = nlohmann::ordered_json::array();
    for (const RepairChange& change : outcome.changes) {
      changes.push_back({{"place", text.AnsiToUtf8(change.place)},
                         {"value", change.value.empty() ? nlohmann::ordered_json(nullptr)
                                                        : nlohmann::ordered_json(text.AnsiToUtf8(change.value))},
                         {"old", text.AnsiToUtf8(change.before)},
                         {"new", text.AnsiToUtf8(change.after)}});
    }
    nlohmann::ordered_json remaining = nlohmann::ordered_json::array();
    for (const Finding& finding : outcome.remaining) {
      const FindingKind& kind = KindOf(finding.code);
      remaining.push_back(
          {{"code", kind.id}, {"severity", SeverityText(kind.severity)}, {"text", text.AnsiToUtf8(finding.text)}});
    }
    nlohmann::ordered_json document = JsonDocument();
    document["dry_run"] = options.dryRun;
    document["changes"] = changes;
    document["obstacles"] = Lines(outcome.obstacles, text);
    document["failures"] = Lines(outcome.failures, text);
    document["remaining"] = remaining;
    document["in_order"] = inOrder;
    out << DumpJson(document);
  } else {
    // ASCII arrows: a console's code page may not have "→".
    for (const RepairChange& change : outcome.changes) {
      // An empty value name stands for a whole registration, which prints as `place: (missing) ->
      // created`.
      out << text.AnsiToOutput(change.place) << (change.value.empty() ? "" : " " + text.AnsiToOutput(change.value))
          << ": " << text.AnsiToOutput(change.before) << " -> " << text.AnsiToOutput(change.after) << "\n";
    }
    if (outcome.changes.empty()) out << "repair: nothing to change\n";
    if (options.dryRun) out << "repair: nothing was written (dry run)\n";
  }
  // Flushed before anything goes to `err`, so that the changes come first when both streams end on
  // the same console.
  out.flush();
  for (const std::string& obstacle : outcome.obstacles)
    err << "vornctl repair: " << text.AnsiToOutput(obstacle) << "\n";
  // With an obstacle, the changes listed above were only planned.
  if (!outcome.obstacles.empty()) err << "vornctl repair: nothing was written\n";
  for (const std::string& failure : outcome.failures) err << "vornctl repair: " << text.AnsiToOutput(failure) << "\n";
  for (const Finding& finding : outcome.remaining) {
    err << "vornctl repair: remains: " << text.AnsiToOutput(finding.text) << "\n";
  }
  err.flush();
  return inOrder ? kExitOk : kExitProblem;
}

}  // namespace vorn::ctl
