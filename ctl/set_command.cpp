/*
 * Registers `set` with CLI11 and carries it out. The parse fills a shared SetTexts; the callback
 * then has CheckSetArguments judge the values together and hands the result to `chosen`.
 * RunCommand works on such checked options in a fixed order: a dry run ends first, then the rights
 * are asked for, and only then is Apply called.
 */
#include "ctl/set_command.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "ctl/exit_status.h"

namespace vorn::ctl {
namespace {

// The option values as CLI11 fills them, before they are checked whole.
struct SetTexts {
  bool dryRun = false;
  std::string address;
  std::string logging;
  std::vector<std::string> pins;
};

// The value of an option that was given, else nothing.
std::optional<std::string> IfGiven(const CLI::Option* option, const std::string& value) {
  // count() tells an option given as empty text from one not given; the string is empty in both
  // cases.
  return option->count() > 0 ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

void AddSetCommand(CLI::App& app, Chosen<SetOptions> chosen) {
  // Shared, since CLI11 writes into these fields during the parse, after this function has
  // returned. The callback's copy of the pointer keeps them alive until then.
  auto texts = std::make_shared<SetTexts>();
  CLI::App* command =
      app.add_subcommand("set", "Write the device address, logging and pin switching as the dialog's OK");
  // Checked with the other options, by CheckSetArguments.
  const CLI::Option* address =
      command->add_option("--address", texts->address, "Device address, dotted IPv4 (e.g. 192.168.1.20)")
          ->type_name("ADDRESS");
  const CLI::Option* logging =
      command
          ->add_option("--logging", texts->logging,
                       "off, on (error, trace, data; overwrite) or on:LIST of error,trace,data,append")
          ->type_name("off|on[:LIST]");
  command
      ->add_option("--pins", texts->pins,
                   "PAIR=CHANNEL,... with PAIR " + PinPairNames(" or ") + " and CHANNEL " + ChannelRange())
      ->type_name("PAIR=CHANNEL,...");
  command->add_flag("--dry-run", texts->dryRun, "Check the arguments only; write nothing");
  command->callback([texts, address, logging, chosen] {
    std::string error;
    std::optional<RequestedChanges> changes =
        CheckSetArguments({IfGiven(address, texts->address), IfGiven(logging, texts->logging), texts->pins}, &error);
    // Thrown inside the callback, the message becomes a parse failure like CLI11's own, and
    // `chosen` is not called.
    if (!changes) throw CLI::ValidationError(error);
    chosen(SetOptions{std::move(*changes), texts->dryRun});
  });
}

int RunCommand(const SetOptions& options, CtlServices& services, std::ostream& out, std::ostream& err) {
  // Ahead of the rights check, so that arguments can be checked without administrator rights.
  if (options.dryRun) {
    out << "set: the arguments are valid; nothing was written (dry run)" << std::endl;
    return kExitOk;
  }
  if (!services.admin.Held()) {
    err << "vornctl set: administrator rights are needed to write the registrations; nothing was written" << std::endl;
    return kExitNotAdministrator;
  }
  const SetOutcome outcome = services.settings.Apply(options.changes);
  for (const std::string& obstacle : outcome.obstacles) {
    err << "vornctl set: " << services.text.AnsiToOutput(obstacle) << std::endl;
  }
  // Said for obstacles only: after a failed write, other values may already have been stored.
  if (!outcome.obstacles.empty()) err << "vornctl set: nothing was written" << std::endl;
  for (const std::string& failure : outcome.failures) {
    err << "vornctl set: " << services.text.AnsiToOutput(failure) << std::endl;
  }
  return outcome.Succeeded() ? kExitOk : kExitProblem;
}

}  // namespace vorn::ctl
