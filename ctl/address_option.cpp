#include "ctl/address_option.h"

#include "settings/dotted_ipv4.h"

namespace vorn::ctl {

DottedIPv4Validator::DottedIPv4Validator() : CLI::Validator("ADDRESS") {
  func_ = [](std::string& text) { return DottedIPv4Problem(text).value_or(std::string()); };
  // The help shows the option's own type name, not the validator's.
  description(std::string());
}

}  // namespace vorn::ctl
