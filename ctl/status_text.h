#pragma once
// `vornctl status` as an aligned plain-text report.

#include <string>

#include "ctl/status_report.h"

namespace vorn::ctl {

std::string RenderStatusText(const StatusReport& report);

}  // namespace vorn::ctl
