#pragma once
// Everything vornctl's commands reach outside the process, each behind a
// small interface, so that the commands' logic is portable and tested with
// fakes. Bindings: ctl_services_win32.*. A service the build does not have
// is left null, and a command that needs it says so and ends with
// kExitNotAvailable.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ctl/set_arguments.h"
#include "ctl/status_report.h"
#include "discovery/discovered_device.h"
#include "discovery/tcp_probe.h"

namespace vorn::ctl {

// The dialog's Detect search (QueryDevices): every answer in order of arrival.
class DeviceSearch {
 public:
  virtual ~DeviceSearch() = default;
  virtual DiscoveredDevices Search(int quietSeconds) = 0;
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

// Writes the changes as the dialog's OK would, creating missing registrations
// first. False, with the reason, when a write failed.
class SettingsWriter {
 public:
  virtual ~SettingsWriter() = default;
  virtual bool Apply(const RequestedChanges& changes, std::string* failure) = 0;
};

struct CtlServices {
  DeviceSearch* search = nullptr;
  ConnectionProbe* probe = nullptr;
  RegisteredTarget* registeredTarget = nullptr;
  StatusGatherer* status = nullptr;
  AdminRights* admin = nullptr;
  SettingsWriter* settings = nullptr;
};

}  // namespace vorn::ctl
