/*
 * Converts UTF-16 text to the ANSI code page, tests whether that loses anything, and renders text
 * in pure ASCII for the log. The first two share Narrow; the test also goes back through Widen and
 * compares. A failed conversion yields an empty string, not an error.
 */
#include "installer/ansi_text_win32.h"

#include <windows.h>

namespace vorn::installer {
namespace {

std::string Narrow(UINT codePage, DWORD flags, const std::wstring& text) {
  // The conversion call rejects a length of 0, so empty text is answered here.
  if (text.empty()) return std::string();
  const int size =
      ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                        nullptr);
  return narrow;
}

std::wstring Widen(UINT codePage, const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

}  // namespace

std::string ToAnsi(const std::wstring& text) { return Narrow(CP_ACP, 0, text); }

// A character the code page lacks becomes a default character, so the comparison fails; empty text
// passes.
bool SurvivesAnsi(const std::wstring& text) {
  // No best-fit mapping: "ł" must not pass as "l".
  return Widen(CP_ACP, Narrow(CP_ACP, WC_NO_BEST_FIT_CHARS, text)) == text;
}

std::string ToLogText(const std::wstring& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string logged;
  for (wchar_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      logged += static_cast<char>(c);
      continue;
    }
    const auto code = static_cast<unsigned>(c);
    logged += "<U+";
    // Four hex digits, highest first: 0x0142 gives "<U+0142>". A surrogate pair comes out as two
    // such groups.
    for (int shift = 12; shift >= 0; shift -= 4) logged += digits[(code >> shift) & 15];
    logged += '>';
  }
  return logged;
}

}  // namespace vorn::installer
