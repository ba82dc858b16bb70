#include "ctl/address_option.h"

#include "settings/dotted_ipv4.h"

namespace vorn::ctl {

std::optional<std::string> AddressProblem(std::string_view text) {
  if (ParseDottedIPv4(text)) return std::nullopt;
  return "\"" + std::string(text) + "\" is not a dotted IPv4 address (" + kDottedIPv4Rule + ")";
}

DottedIPv4Validator::DottedIPv4Validator() : CLI::Validator("ADDRESS") {
  func_ = [](std::string& text) { return AddressProblem(text).value_or(std::string()); };
  // The help shows the option's own type name, not the validator's.
  description(std::string());
}

}  // namespace vorn::ctl
