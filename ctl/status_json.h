#pragma once
// `vornctl status --json`: the report as one JSON object (the README shows
// its shape).

#include <nlohmann/json.hpp>

#include "ctl/status_report.h"

namespace vorn::ctl {

nlohmann::ordered_json StatusJson(const StatusReport& report);

}  // namespace vorn::ctl
