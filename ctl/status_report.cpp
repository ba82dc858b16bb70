#include "ctl/status_report.h"

namespace vorn::ctl {

std::string_view ApiText(ApiVersion api) { return api == ApiVersion::V0404 ? "04.04" : "05.00"; }

std::string_view ViewText(RegistryView view) { return view == RegistryView::Bits32 ? "32" : "64"; }

}  // namespace vorn::ctl
