// vornctl detect: the dialog's search, each device once.

#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/json_output.h"
#include "ctl/text_columns.h"
#include "discovery/address_list.h"

namespace vorn::ctl {

int RunDetect(const DetectOptions& options, CtlServices& services, std::ostream& out, std::ostream& err) {
  if (services.search == nullptr) return ReportNotAvailable(err, "detect", "no device search");
  // ASCII dots: a console's code page may not have an ellipsis.
  err << "searching..." << std::endl;
  const DiscoveredDevices devices = UniqueDevices(services.search->Search(options.quietSeconds));

  if (options.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DiscoveredDevice& device : devices) {
      list.push_back({{"address", FormatIPv4(device.address)}, {"label", device.label}});
    }
    out << DumpJson({{"devices", list}});
  } else {
    std::vector<TextRow> rows;
    for (const DiscoveredDevice& device : devices)
      rows.push_back({FormatIPv4(device.address), Printable(device.label)});
    out << AlignedRows(rows);
  }
  out.flush();
  if (devices.empty()) {
    err << "no device answered" << std::endl;
    return kExitProblem;
  }
  return kExitOk;
}

}  // namespace vorn::ctl
