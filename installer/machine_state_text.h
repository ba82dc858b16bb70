#pragma once
// The text form of a machine state, which travels as an action's
// CustomActionData and as the package's record in the registry: printable
// ASCII without brackets or braces, so that an installer formatting it changes
// nothing. The decoder reads text that may come from outside (a record in the
// registry), so it accepts only the exact form the encoder writes.

#include <optional>
#include <string>
#include <string_view>

#include "installer/machine_state.h"

namespace vorn::installer {

std::string Encode(const MachineState& state);
// No value for a text that is not exactly what Encode writes.
std::optional<MachineState> Decode(std::string_view text);

}  // namespace vorn::installer
