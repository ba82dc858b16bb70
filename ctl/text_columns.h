#pragma once
// Plain-text output for a console: aligned columns, and stored or received
// text made safe to print on one line.

#include <string>
#include <string_view>
#include <vector>

namespace vorn::ctl {

using TextRow = std::vector<std::string>;

// One line per row, each starting with `indent` blanks; every column but a
// row's last is padded to the widest cell of that column plus two blanks.
std::string AlignedRows(const std::vector<TextRow>& rows, std::size_t indent = 0);

// The text with control characters (below 0x20, and 0x7F) shown as \xNN, so
// that a registry value or a device's label cannot break a line or move the
// cursor. Other bytes pass as they are.
std::string Printable(std::string_view text);

}  // namespace vorn::ctl
