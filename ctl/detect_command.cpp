/*
 * Registers the detect command and runs it: the search service listens, repeated devices are
 * dropped, and the rest go to `out` as JSON or aligned columns. Progress and failures go to `err`,
 * so that `out` holds the report alone.
 */
#include "ctl/detect_command.h"

#include <CLI/CLI.hpp>

#include "base/printable_text.h"
#include "ctl/exit_status.h"
#include "ctl/json_output.h"
#include "ctl/text_columns.h"
#include "discovery/address_list.h"

namespace vorn::ctl {

void AddDetectCommand(CLI::App& app, Chosen<DetectOptions> chosen) {
  // CLI11 writes into these fields while parsing, after this function has returned; the callback's
  // copy of the pointer keeps them alive.
  auto options = std::make_shared<DetectOptions>();
  CLI::App* command =
      app.add_subcommand("detect", "Search the LAN for devices (multicast DNS), as the dialog's Detect");
  // The 20 in the help is plain text and does not follow kMaxQuietSeconds.
  command->add_option("--quiet-seconds", options->quietSeconds, "Stop once the network is quiet this long (1 to 20)")
      ->check(CLI::Range(1, kMaxQuietSeconds).description(""))
      ->type_name("SECONDS")
      ->capture_default_str();
  command->add_flag("--json", options->json, "One JSON object instead of text");
  command->callback([options, chosen] { chosen(*options); });
}

int RunCommand(const DetectOptions& options, CtlServices& services, std::ostream& out, std::ostream& err) {
  // ASCII dots: a console's code page may not have an ellipsis.
  err << "searching..." << std::endl;
  const SearchOutcome search = services.search.Search(options.quietSeconds);
  if (search.Failed()) {
    // Not "no device answered": nothing could be asked or heard.
    err << "vornctl detect: the search failed: Windows Sockets error " << search.winsockError.code();
    const std::string message = services.text.ErrorMessage(search.winsockError);
    if (!message.empty()) err << " (" << message << ")";
    err << std::endl;
    return kExitSearchFailed;
  }
  const DiscoveredDevices devices = UniqueDevices(search.devices);

  if (options.json) {
    // Made an array at once, so that no devices prints as [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DiscoveredDevice& device : devices) {
      list.push_back({{"address", FormatIPv4(device.address)}, {"label", device.label}});
    }
    nlohmann::ordered_json document = JsonDocument();
    document["devices"] = list;
    out << DumpJson(document);
  } else {
    std::vector<TextRow> rows;
    for (const DiscoveredDevice& device : devices)
      rows.push_back({FormatIPv4(device.address), Printable(device.label)});
    // A device's label is UTF-8, as DNS-SD names are.
    out << services.text.Utf8ToOutput(AlignedRows(rows));
  }
  out.flush();
  // The report is out by now: with JSON an empty search still gives a whole document, then status
  // 1.
  if (devices.empty()) {
    err << "no device answered" << std::endl;
    return kExitProblem;
  }
  return kExitOk;
}

}  // namespace vorn::ctl
