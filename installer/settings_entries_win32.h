#pragma once
// Settings-file entries of the machine state, through the profile functions:
// one entry read as it stands, and entries put back as they stood.

#include <string>
#include <vector>

#include "installer/machine_state.h"

namespace vorn::installer {

EntryState ReadEntry(const EntryPlace& place);

// Puts each entry back, writing only what differs, then removes what the
// entries alone brought: a section, then a file, each left empty. Each place
// that could not be restored adds a line to `problems`.
void RestoreEntries(const std::vector<EntryState>& entries, std::vector<std::string>& problems);

}  // namespace vorn::installer
