#pragma once
// The device address as `set --address` and `probe --address` take it: one
// rule (ParseDottedIPv4) and one message, as a CLI11 validator.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vorn::ctl {

// Why `text` is not a device address; nothing when it is one.
std::optional<std::string> AddressProblem(std::string_view text);

// Fails an option's value with AddressProblem's message.
class DottedIPv4Validator : public CLI::Validator {
 public:
  DottedIPv4Validator();
};

}  // namespace vorn::ctl
