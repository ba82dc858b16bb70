/*
 * Asks the system for the message of a status code and builds the longer wordings from it.
 * SystemErrorText does the lookup and the trimming; the others add the number or fall back to it.
 */
#include "base/windows_error_text_win32.h"

#include <windows.h>

namespace vorn {

std::optional<std::string> SystemErrorText(WindowsStatus status) {
  char* text = nullptr;
  // The system allocates the buffer and stores its address in `text`, hence the cast of a pointer
  // to a pointer. Inserts such as %1 stay as they are, since no arguments are passed.
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(status.code()), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) ::LocalFree(text);
  // The system's texts end in a line break.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  if (message.empty()) return std::nullopt;
  return message;
}

std::string WindowsErrorText(WindowsStatus status) {
  return SystemErrorText(status).value_or("Windows error " + std::to_string(status.code()));
}

std::string WindowsReason(WindowsStatus status) {
  const std::string number = "Windows error " + std::to_string(status.code());
  const std::optional<std::string> text = SystemErrorText(status);
  return text ? *text + " (" + number + ")" : number;
}

std::string Failed(const std::string& what, WindowsStatus status) { return what + ": " + WindowsReason(status); }

}  // namespace vorn
