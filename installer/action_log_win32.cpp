/*
 * Reads installer properties and sends log lines and error messages through Windows Installer. The
 * ActionLog methods compose the text and pick the message kind, then go through Message, which
 * escapes the text and hands it over in a record. Callers pass plain text: escaping it beforehand
 * would put the escapes in the log.
 */
#include "installer/action_log_win32.h"

#include "installer/msi_handle_win32.h"

namespace vorn::installer {
namespace {

void Message(MSIHANDLE install, const std::string& text, INSTALLMESSAGE kind) {
  const UniqueMsiHandle record(::MsiCreateRecord(0));
  // Field 0 of a record is its format template, which is why the text must be escaped.
  if (!record.IsValid() || ::MsiRecordSetStringA(record.Get(), 0, LiteralTemplate(text).c_str()) != ERROR_SUCCESS) {
    return;
  }
  // The log line is the only channel; nothing else could report its loss.
  ::MsiProcessMessage(install, kind, record.Get());
}

}  // namespace

std::string Property(MSIHANDLE install, const char* name) {
  char none[1] = "";
  DWORD length = 0;
  const UINT sized = ::MsiGetPropertyA(install, name, none, &length);
  if (sized != ERROR_MORE_DATA && sized != ERROR_SUCCESS) return std::string();
  // The reported length leaves out the terminator, which the second call needs room for: 8
  // characters take a buffer of 9, and the resize below cuts it back to 8.
  std::string text(length + 1, '\0');
  length = static_cast<DWORD>(text.size());
  if (::MsiGetPropertyA(install, name, text.data(), &length) != ERROR_SUCCESS) return std::string();
  text.resize(length);
  return text;
}

std::string CustomActionData(MSIHANDLE install) { return Property(install, "CustomActionData"); }

// "[\\[]" stands for "[". Putting the text in a field behind a "[1]" template
// is not enough: Wine formats the field's text too.
std::string LiteralTemplate(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '[' || c == ']' || c == '{' || c == '}') {
      // "a[1]" becomes "a[\[]1[\]]".
      escaped += "[\\";
      escaped += c;
      escaped += ']';
    } else {
      escaped += c;
    }
  }
  return escaped;
}

void ActionLog::Info(const std::string& text) const {
  Message(install_, std::string(action_) + ": " + text, INSTALLMESSAGE_INFO);
}

void ActionLog::Warning(const std::string& text) const {
  // Sent as INFO too, so a warning differs from Info only in its text.
  Message(install_, std::string(action_) + ": warning: " + text, INSTALLMESSAGE_INFO);
}

void ActionLog::Raw(const std::string& text) const { Message(install_, text, INSTALLMESSAGE_INFO); }

void ActionLog::Error(const std::string& text) const {
  Message(install_, text, static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR));
}

}  // namespace vorn::installer
