#pragma once
// Text from outside the program (registry values, settings files, device
// answers, Windows' messages) made safe to print: it can neither move the
// cursor, clear the screen, retitle the window nor break a line, and what is
// shown cannot be mistaken for the text itself. Every line either program
// writes with such text in it passes through Printable once.
//
// The text is UTF-8 (converted from the code page it came in first). Shown as
// <U+XXXX> (four or more hex digits): C0 controls (U+0000-U+001F), DEL
// (U+007F), C1 controls (U+0080-U+009F), and "<" itself, so that every "<" in
// the result starts an escape. A byte that is not part of valid UTF-8 shows
// as <0xNN>. Everything else passes unchanged.

#include <string>
#include <string_view>

namespace vorn {

std::string Printable(std::string_view utf8);

// The text in double quotes, escaped as by Printable, with a double quote
// inside shown as <U+0022>: where the value begins and ends is unambiguous,
// and a leading or trailing blank is visible.
std::string Quoted(std::string_view utf8);

// The text in double quotes as it is, for a line that is still in the code
// page its text came in and passes through Printable whole when printed
// (escaping it here as well would escape the escapes).
std::string InQuotes(std::string_view text);

}  // namespace vorn
