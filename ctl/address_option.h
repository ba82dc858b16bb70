#pragma once
// The device address as `probe --address` takes it: the one rule and message
// (DottedIPv4Problem), as a CLI11 validator.

#include <CLI/CLI.hpp>

namespace vorn::ctl {

// Fails an option's value with DottedIPv4Problem's message.
class DottedIPv4Validator : public CLI::Validator {
 public:
  DottedIPv4Validator();
};

}  // namespace vorn::ctl
