// Outside text as both programs print it: nothing in the result can act on a
// terminal, and nothing in it can be mistaken for the text itself.

#include "base/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::testing {
namespace {

// The two results differ by the enclosing quotes and by a double quote inside the text, which only
// the quoted form escapes.
struct Case {
  const char* what;
  std::string text;
  std::string printable;
  std::string quoted;
};

TEST(Printable, TableOfCases) {
  // Two notations appear: <U+001B> for a decoded character and <0x9B> for a byte that belongs to
  // no valid UTF-8 sequence. The NUL case passes its length because construction from a plain
  // literal would stop at the NUL. The lone C1 literal is split in two because "2" would otherwise
  // be read as another hex digit of the escape.
  const Case cases[] = {
      {"plain text and a path", "C:\\Program Files\\VORN", "C:\\Program Files\\VORN", "\"C:\\Program Files\\VORN\""},
      {"empty", "", "", "\"\""},
      {"blanks stay, and quotes show them", " 10.0.0.1 ", " 10.0.0.1 ", "\" 10.0.0.1 \""},
      {"line breaks and tab", "a\r\nb\tc", "a<U+000D><U+000A>b<U+0009>c", "\"a<U+000D><U+000A>b<U+0009>c\""},
      {"NUL inside", std::string("a\0b", 3), "a<U+0000>b", "\"a<U+0000>b\""},
      {"terminal title and clear screen", "\x1b]0;x\x07\x1b[2J", "<U+001B>]0;x<U+0007><U+001B>[2J",
       "\"<U+001B>]0;x<U+0007><U+001B>[2J\""},
      {"unit separator and DEL", "\x1f\x7f", "<U+001F><U+007F>", "\"<U+001F><U+007F>\""},
      {"C1: first, CSI, last (UTF-8)", "\xC2\x80\xC2\x9B\xC2\x9F", "<U+0080><U+009B><U+009F>",
       "\"<U+0080><U+009B><U+009F>\""},
      {"next to C1: no-break space and the euro sign pass", "\xC2\xA0\xE2\x82\xAC", "\xC2\xA0\xE2\x82\xAC",
       "\"\xC2\xA0\xE2\x82\xAC\""},
      {"letters beyond ASCII pass", "Ger\xC3\xA4te \xF0\x9F\x94\xA7", "Ger\xC3\xA4te \xF0\x9F\x94\xA7",
       "\"Ger\xC3\xA4te \xF0\x9F\x94\xA7\""},
      {"a literal escape is escaped itself", "<U+001B>", "<U+003C>U+001B>", "\"<U+003C>U+001B>\""},
      {"a double quote: only inside quotes", "say \"hi\"", "say \"hi\"", "\"say <U+0022>hi<U+0022>\""},
      {"a lone C1 byte is not UTF-8",
       "\x9b"
       "2J",
       "<0x9B>2J", "\"<0x9B>2J\""},
      {"overlong form of ESC", "\xC0\x9B", "<0xC0><0x9B>", "\"<0xC0><0x9B>\""},
      {"cut short at the end", "ab\xE2\x82", "ab<0xE2><0x82>", "\"ab<0xE2><0x82>\""},
      {"a surrogate half", "\xED\xA0\x80", "<0xED><0xA0><0x80>", "\"<0xED><0xA0><0x80>\""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "<0xF4><0x90><0x80><0x80>", "\"<0xF4><0x90><0x80><0x80>\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(c.text), c.printable) << c.what;
    EXPECT_EQ(Quoted(c.text), c.quoted) << c.what;
  }
}

// Whatever comes in, the result is printable ASCII and whole UTF-8
// characters of U+00A0 and above.
TEST(Printable, NoByteValueGetsThroughRaw) {
  for (int first = 0; first < 256; ++first) {
    // Each byte is tried alone and after 0xC2, the lead byte of U+0080 to U+00BF. There 0x80 to
    // 0x9F complete a C1 control, 0xA0 to 0xBF a character that may pass, and other values leave
    // the sequence broken.
    for (const std::string& text :
         {std::string(1, static_cast<char>(first)), std::string{static_cast<char>(0xC2), static_cast<char>(first)}}) {
      // The closing quote also exposes a stray lead byte: a raw 0xC2 at the end would be followed
      // by 0x22, which fails the check below.
      const std::string shown = Quoted(text);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        // Where char is signed, 0xC2 would be negative and wrongly count as below 0x20, hence the
        // cast.
        const auto byte = static_cast<unsigned char>(shown[i]);
        ASSERT_FALSE(byte < 0x20 || byte == 0x7F) << first;
        if (byte == 0xC2 && i + 1 < shown.size()) {
          ASSERT_GE(static_cast<unsigned char>(shown[i + 1]), 0xA0) << "C1 as UTF-8 got through: " << first;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorn::testing
