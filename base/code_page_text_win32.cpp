/*
 * Converts text between code pages through UTF-16, calling Windows twice in each direction: once
 * for the length, once to fill a buffer of that length.
 */
#include "base/code_page_text_win32.h"

#include <windows.h>

#include "base/printable_text.h"

namespace vorn {

std::string ConvertCodePage(std::string_view text, unsigned from, unsigned to) {
  if (text.empty() || from == to) return std::string(text);
  const int length = static_cast<int>(text.size());
  const int wide = ::MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
  if (wide <= 0) return std::string(text);
  std::wstring utf16(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(from, 0, text.data(), length, utf16.data(), wide);
  // WideCharToMultiByte fails with ERROR_INVALID_FLAGS if this flag is given for CP_UTF8.
  const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int bytes = ::WideCharToMultiByte(to, flags, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string(text);
  std::string converted(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(to, flags, utf16.data(), wide, converted.data(), bytes, nullptr, nullptr);
  return converted;
}

// Printable decodes UTF-8, so a lone ANSI byte such as 0xE9 handed to it directly would come out
// escaped.
std::string PrintableAnsi(std::string_view text) {
  return ConvertCodePage(Printable(ConvertCodePage(text, CP_ACP, CP_UTF8)), CP_UTF8, CP_ACP);
}

}  // namespace vorn
