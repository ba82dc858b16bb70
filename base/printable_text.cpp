#include "base/printable_text.h"

#include <cstdint>
#include <cstdio>

namespace vorn {
namespace {

// The length of the valid UTF-8 sequence at `text[at]` and its code point, or
// 0 when the bytes there are not one (overlong forms, surrogates and values
// past U+10FFFF included).
std::size_t DecodeAt(std::string_view text, std::size_t at, std::uint32_t* codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  // The sequence's length, the lead byte's bits, and the least code point
  // that needs that length.
  struct Form {
    std::uint8_t first, last;
    std::size_t length;
    std::uint32_t bits, least;
  };
  static constexpr Form kForms[] = {
      {0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800}, {0xF0, 0xF4, 4, 0x07, 0x10000}};
  const Form* form = nullptr;
  for (const Form& candidate : kForms) {
    if (lead >= candidate.first && lead <= candidate.last) form = &candidate;
  }
  if (form == nullptr) return 0;
  const std::size_t length = form->length;
  std::uint32_t value = lead & form->bits;
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  if (value < form->least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *codePoint = value;
  return length;
}

bool Escaped(std::uint32_t codePoint, bool quoted) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == '<' ||
         (quoted && codePoint == '"');
}

std::string Escape(std::string_view text, bool quoted) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = DecodeAt(text, at, &codePoint);
    char escape[16];
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "<0x%02X>", static_cast<unsigned>(static_cast<std::uint8_t>(text[at])));
      shown += escape;
      ++at;
      continue;
    }
    if (Escaped(codePoint, quoted)) {
      std::snprintf(escape, sizeof escape, "<U+%04X>", static_cast<unsigned>(codePoint));
      shown += escape;
    } else {
      shown.append(text, at, length);
    }
    at += length;
  }
  return shown;
}

}  // namespace

std::string Printable(std::string_view utf8) { return Escape(utf8, false); }

std::string Quoted(std::string_view utf8) { return "\"" + Escape(utf8, true) + "\""; }

std::string InQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace vorn
