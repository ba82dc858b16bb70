#pragma once
// How vornctl prints a JSON object.

#include <nlohmann/json.hpp>

#include <string>

namespace vorn::ctl {

// Indented, ending in a newline, and never failing on text that is not
// UTF-8: registry text is in the ANSI code page and a device's label is any
// bytes; such bytes become U+FFFD.
std::string DumpJson(const nlohmann::ordered_json& value);

}  // namespace vorn::ctl
