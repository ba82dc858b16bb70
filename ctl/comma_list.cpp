/*
 * Cuts a text at its commas into views of the caller's characters, which must outlive the result.
 */
#include "ctl/comma_list.h"

namespace vorn::ctl {

std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> items;
  for (;;) {
    const std::size_t comma = text.find(',');
    items.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return items;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace vorn::ctl
