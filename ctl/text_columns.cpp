/*
 * Works in two passes, since a cell can be padded only once the widest cell of its column is
 * known.
 */
#include "ctl/text_columns.h"

#include <algorithm>

namespace vorn::ctl {

std::string AlignedRows(const std::vector<TextRow>& rows, std::size_t indent) {
  std::vector<std::size_t> widths;
  for (const TextRow& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    // Comparing i + 1 keeps an empty row from wrapping size() - 1 round to a huge count.
    for (std::size_t i = 0; i + 1 < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const TextRow& row : rows) {
    text.append(indent, ' ');
    for (std::size_t i = 0; i < row.size(); ++i) {
      text += row[i];
      if (i + 1 < row.size()) text.append(widths[i] - row[i].size() + 2, ' ');
    }
    text += '\n';
  }
  return text;
}

}  // namespace vorn::ctl
