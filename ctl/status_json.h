#pragma once
// `vornctl status --json`: the report as one JSON object (the README shows
// its shape).

#include <nlohmann/json.hpp>

#include "ctl/status_report.h"

namespace vorn::ctl {

nlohmann::ordered_json StatusJson(const StatusReport& report);

// A connection attempt: its target, result word and problem, each null when
// there is none. Inside `status --json`, and `probe --json` whole.
nlohmann::ordered_json ProbeJson(const ProbeReport& probe);

}  // namespace vorn::ctl
