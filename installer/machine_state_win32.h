#pragma once
// The machine state read from and put back on this machine: the registry keys
// (registry_state_win32.h) and the settings-file entries
// (settings_entries_win32.h) together. Putting it back needs nothing but this
// DLL: under Wine the installed programs are gone when a rollback runs.

#include <optional>
#include <string>
#include <vector>

#include "installer/machine_state.h"

namespace vorn::installer {

// Reads every place. No value when one could not be read: a snapshot with a
// hole could not put the machine back.
std::optional<MachineState> TakeSnapshot(const MachinePlaces& places, std::string& problem);

// Puts everything back, writing only what differs. Returns one line per place
// that could not be restored (empty: all restored).
[[nodiscard]] std::vector<std::string> Restore(const MachineState& state);

}  // namespace vorn::installer
