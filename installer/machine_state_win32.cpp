#include "installer/machine_state_win32.h"

#include "installer/registry_state_win32.h"
#include "installer/settings_entries_win32.h"

namespace vorn::installer {

std::optional<MachineState> TakeSnapshot(const MachinePlaces& places, std::string& problem) {
  MachineState state;
  if (!ReadKeys(places, state.keys, problem)) return std::nullopt;
  for (const EntryPlace& place : places.entries) state.entries.push_back(ReadEntry(place));
  return state;
}

std::vector<std::string> Restore(const MachineState& state) {
  std::vector<std::string> problems;
  RestoreKeys(state.keys, problems);
  RestoreEntries(state.entries, problems);
  return problems;
}

}  // namespace vorn::installer
