#pragma once
// Text from one Windows code page to another (CP_ACP, CP_UTF8, a console's).

#include <string>
#include <string_view>

namespace vorn {

// `text` from code page `from` to code page `to`; unchanged when Windows
// cannot convert it, so that nothing is lost. A character `to` lacks becomes
// "?", never a look-alike (no "best fit": a full-width "<" is not made "<").
std::string ConvertCodePage(std::string_view text, unsigned from, unsigned to);

// A line of outside text in the ANSI code page, escaped by Printable
// (base/printable_text.h) after its conversion to Unicode, back in the ANSI
// code page.
std::string PrintableAnsi(std::string_view text);

}  // namespace vorn
