#pragma once
// Registry keys of the machine state (HKEY_LOCAL_MACHINE, either view): read
// by their roles, and put back as they stood.

#include <windows.h>

#include <string>
#include <vector>

#include "installer/machine_state.h"

namespace vorn::installer {

REGSAM ViewFlag(RegistryView view);

// Whether a sub-key of a parent belongs to the package: its name, or the
// identity values the programs recognise their key by.
bool IsOwnSubKey(HKEY parent, const std::string& name);

// Reads every key place: owned keys with their values, parents with their
// sub-key names and each own sub-key as an owned key, containers as there or
// not. False, with `problem` set, when one could not be read (a key that
// exists but cannot be read, a value that changed while it was read).
bool ReadKeys(const MachinePlaces& places, std::vector<KeyState>& keys, std::string& problem);

// Puts the keys back, writing only what differs: owned keys first, then
// parents and containers deepest first, so that an emptied one can go before
// its own parent. Each place that could not be restored adds a line to
// `problems`.
void RestoreKeys(const std::vector<KeyState>& keys, std::vector<std::string>& problems);

}  // namespace vorn::installer
