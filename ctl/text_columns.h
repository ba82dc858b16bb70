#pragma once
// Plain-text output for a console: aligned columns. Stored or received text
// in them is made safe to print by Printable (base/printable_text.h).

#include <string>
#include <string_view>
#include <vector>

namespace vorn::ctl {

using TextRow = std::vector<std::string>;

// One line per row, each starting with `indent` blanks; every column but a
// row's last is padded to the widest cell of that column plus two blanks.
std::string AlignedRows(const std::vector<TextRow>& rows, std::size_t indent = 0);

}  // namespace vorn::ctl
