#pragma once
// Everything vornctl's commands reach outside the process, each behind a
// small interface, so that the commands' logic is portable and tested with
// fakes. Bindings: services_win32.* and registry_services.*.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/printable_text.h"
#include "base/windows_status.h"
#include "ctl/set_arguments.h"
#include "ctl/status_report.h"
#include "discovery/discovered_device.h"
#include "discovery/tcp_probe.h"

namespace vorn::ctl {

// The dialog's Detect search (QueryDevices): every answer in order of
// arrival, or the Windows Sockets error that ended the search.
class DeviceSearch {
 public:
  virtual ~DeviceSearch() = default;
  virtual SearchOutcome Search(int quietSeconds) = 0;
};

// A TCP connection attempt within `bound`.
class ConnectionProbe {
 public:
  virtual ~ConnectionProbe() = default;
  virtual ProbeOutcome Probe(std::uint32_t networkOrderAddress, std::uint16_t port,
                             std::chrono::milliseconds bound) = 0;
};

// The address and port the dialog shows: the own view's API 04.04 registration.
struct RegisteredAddress {
  std::optional<std::string> address;  // as stored; may be malformed
  std::optional<std::uint32_t> port;
};
class RegisteredTarget {
 public:
  virtual ~RegisteredTarget() = default;
  // Nothing when the registration is missing.
  virtual std::optional<RegisteredAddress> Read() = 0;
};

// The registrations, ZIVORN.ini and their findings, without the probe.
class StatusGatherer {
 public:
  virtual ~StatusGatherer() = default;
  virtual StatusReport Gather() = 0;
};

// Whether this process may write HKEY_LOCAL_MACHINE and the Windows directory.
class AdminRights {
 public:
  virtual ~AdminRights() = default;
  virtual bool Held() = 0;
};

// What `set` got done. An obstacle was found before the first write, and
// then nothing was written; a failure is a write that was refused.
struct [[nodiscard]] SetOutcome {
  std::vector<std::string> obstacles;
  std::vector<std::string> failures;

  bool Succeeded() const { return obstacles.empty() && failures.empty(); }
};

// Writes the changes as the dialog's OK would, creating missing
// registrations first, once every key and file it will write is known to
// open for writing.
class SettingsWriter {
 public:
  virtual ~SettingsWriter() = default;
  [[nodiscard]] virtual SetOutcome Apply(const RequestedChanges& changes) = 0;
};

// One value `repair` changes (or, in a dry run, would change).
struct RepairChange {
  std::string place;  // the registration or file
  std::string value;  // the value's name; empty for a whole registration
  std::string before;
  std::string after;
};

// What `repair` got done: the changes it made (or would make), what stood
// in the way before the first write (then nothing was written), the writes
// that failed, and the error findings that remain.
struct [[nodiscard]] RepairOutcome {
  std::vector<RepairChange> changes;
  std::vector<std::string> obstacles;
  std::vector<std::string> failures;
  std::vector<Finding> remaining;

  bool InOrder() const { return obstacles.empty() && failures.empty() && remaining.empty(); }
};

// Brings the registrations and ZIVORN.ini back to one truth: every
// registration in place with its fixed values and paths, "Logging" and the
// pins restored, one address everywhere (`address`, else the one the dialog
// shows). A dry run only lists the changes.
class MachineRepairer {
 public:
  virtual ~MachineRepairer() = default;
  [[nodiscard]] virtual RepairOutcome Repair(const std::optional<std::string>& address, bool dryRun) = 0;
};

// Whether a file could be opened for writing now (nothing is changed):
// success, or the Windows error that refuses it.
class FileWriteCheck {
 public:
  virtual ~FileWriteCheck() = default;
  virtual WindowsStatus OpenForWriting(const std::string& path) = 0;
};

// Text as the system gives it, made into what vornctl prints. Registry text
// is in the ANSI code page.
class TextConversion {
 public:
  virtual ~TextConversion() = default;
  // For JSON, and for Printable: UTF-8.
  virtual std::string AnsiToUtf8(std::string_view text) = 0;
  // Text made printable, for the streams: in the console's output code page
  // when standard output is a console, in the ANSI code page otherwise (as a
  // script reading the registry would have it). A character that code page
  // lacks shows as "?".
  virtual std::string Utf8ToOutput(std::string_view utf8) = 0;
  // Windows' message for an error code, as AnsiToOutput gives it; empty when
  // Windows has none.
  virtual std::string ErrorMessage(WindowsStatus status) = 0;

  // A line, or part of one, that holds outside text (ANSI), as it is printed:
  // escaped by Printable after the conversion from the code page.
  std::string AnsiToOutput(std::string_view text) { return Utf8ToOutput(Printable(AnsiToUtf8(text))); }
};

struct CtlServices {
  DeviceSearch& search;
  ConnectionProbe& probe;
  RegisteredTarget& registeredTarget;
  StatusGatherer& status;
  AdminRights& admin;
  SettingsWriter& settings;
  TextConversion& text;
  MachineRepairer& repairer;
};

}  // namespace vorn::ctl
