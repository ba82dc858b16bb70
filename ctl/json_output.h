#pragma once
// How vornctl prints a JSON object.

#include <nlohmann/json.hpp>

#include <string>

namespace vorn::ctl {

// The version of the JSON outputs' contract (ctl/schemas/): within one
// version fields are only ever added, so a reader written for it keeps working.
inline constexpr int kJsonSchemaVersion = 1;

// The start of every JSON output: an object whose first member is
// "schemaVersion".
nlohmann::ordered_json JsonDocument();

// Indented, ending in a newline, and never failing on text that is not
// UTF-8: registry text is in the ANSI code page and a device's label is any
// bytes; such bytes become U+FFFD.
std::string DumpJson(const nlohmann::ordered_json& value);

}  // namespace vorn::ctl
