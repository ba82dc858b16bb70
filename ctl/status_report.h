#pragma once
// What `vornctl status` reports: each registration as the dialog would show
// it, the address in ZIVORN.ini, the findings, the other vendors'
// registrations beside ours, and optionally the probe. Filled by a
// StatusGatherer (services.h), printed by status_text.* and status_json.*.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/status_findings.h"
#include "discovery/tcp_probe.h"
#include "settings/device_settings.h"
#include "settings/pin_pairs.h"
#include "store/registration_variant.h"
#include "store/registry.h"

namespace vorn::ctl {

// "04.04", "05.00"; "32", "64".
std::string_view ApiText(ApiVersion api);
std::string_view ViewText(RegView view);
// The same of a registration, for a line.
std::string ApiOf(const RegistrationVariant& variant);
std::string ViewOf(const RegistrationVariant& variant);

// One of our registrations. A value is empty when it is not stored, or not
// stored as its kind (a finding then says which).
struct RegistrationReport {
  ApiVersion api = ApiVersion::V0404;
  RegView view = RegView::Own32;
  bool found = false;
  std::string keyName;
  std::optional<std::string> address;  // "IPAddress"
  std::optional<std::uint32_t> port;   // "PortNum"
  std::optional<LoggingFlags> logging;
  PinChannels pins;
  std::optional<std::string> productVersion;
  std::optional<std::string> functionLibrary;
  std::optional<std::string> configApplication;
  std::optional<std::string> loggingDirectory;
};

// Another vendor's J2534 registration, read only.
struct OtherRegistration {
  std::string vendor;
  std::string name;
  std::string library;
  ApiVersion api = ApiVersion::V0404;
  RegView view = RegView::Own32;
};

struct ProbeReport {
  // "address:port"; empty when no target could be had (`problem` says why).
  std::string target;
  std::optional<ProbeOutcome> outcome;
  std::string problem;
};

struct StatusReport {
  // In the registration order; the 64-bit view only on 64-bit Windows.
  std::vector<RegistrationReport> registrations;
  // [DeviceInformation1] IPAddress of ZIVORN.ini; empty when the file or key is missing.
  std::optional<std::string> iniAddress;
  std::vector<Finding> findings;
  std::vector<OtherRegistration> others;
  // With --probe only.
  std::optional<ProbeReport> probe;
};

// The report with every text it took from the registry, the settings file or
// the system passed through `recode` (e.g. from the ANSI code page to UTF-8).
StatusReport RecodedReport(const StatusReport& report, const std::function<std::string(std::string_view)>& recode);

}  // namespace vorn::ctl
