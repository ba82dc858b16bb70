#pragma once
// What a custom action has of its install: its properties, and the log
// (msiexec /l*v), each line under the action's own name.

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <exception>
#include <string>

#include "base/system_libraries_win32.h"

namespace vorn::installer {

// A property of the running install ("" when unset or unreadable).
std::string Property(MSIHANDLE install, const char* name);

// A deferred action sees no properties, only the text the package put in
// CustomActionData before the script was written.
std::string CustomActionData(MSIHANDLE install);

// The installer formats a message's template: brackets and braces name
// properties and fields. Each is escaped, so that the text is logged as given.
std::string LiteralTemplate(const std::string& text);

class ActionLog {
 public:
  ActionLog(MSIHANDLE install, const char* action) : install_(install), action_(action) {}

  MSIHANDLE Install() const { return install_; }
  const char* Action() const { return action_; }

  // "Action: text".
  void Info(const std::string& text) const;
  // "Action: warning: text": something not done that does not fail the
  // install (a removal always completes).
  void Warning(const std::string& text) const;
  // A line as given, without the action's name (a program's own output).
  void Raw(const std::string& text) const;
  // An error message box in a full UI, a logged error in a quiet one.
  void Error(const std::string& text) const;

 private:
  MSIHANDLE install_;
  const char* action_;
};

// Runs an action's body so that nothing escapes the entry point: an exception
// fails the install, with its reason in the log; in a removal's action, which
// must never fail a removal, it is a warning.
enum class OnUnexpected { Fail, Warn };
template <class Body>
UINT Guarded(MSIHANDLE install, const char* action, Body body, OnUnexpected unexpected = OnUnexpected::Fail) {
  const ActionLog log(install, action);
  // Every entry point passes here first: libraries loaded by name later come from System32.
  if (!vorn::RestrictDllSearchToSystem32()) {
    log.Info("this Windows cannot keep library loading to System32 (no KB2533623)");
  }
  std::string reason;
  try {
    return body(log);
  } catch (const std::exception& error) {
    reason = std::string("stopped by an unexpected failure: ") + error.what();
  } catch (...) {
    reason = "stopped by an unexpected failure";
  }
  if (unexpected == OnUnexpected::Warn) {
    log.Warning(reason);
    return ERROR_SUCCESS;
  }
  log.Info(reason);
  return ERROR_INSTALL_FAILURE;
}

}  // namespace vorn::installer
