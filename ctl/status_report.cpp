/*
 * Puts API versions and registry views into short words and gives back a recoded copy of a status
 * report. The copy is made whole first and then only its texts are replaced, so numbers, flags and
 * finding codes carry over and the caller's report stays as it was.
 */
#include "ctl/status_report.h"

namespace vorn::ctl {

// Whatever is not V0404 reads as "05.00", so a further version would need its own case.
std::string_view ApiText(ApiVersion api) { return api == ApiVersion::V0404 ? "04.04" : "05.00"; }

std::string_view ViewText(RegView view) { return view == RegView::Own32 ? "32" : "64"; }

std::string ApiOf(const RegistrationVariant& variant) { return variant.apiVersionText; }

std::string ViewOf(const RegistrationVariant& variant) { return std::string(ViewText(variant.view)); }

StatusReport RecodedReport(const StatusReport& report, const std::function<std::string(std::string_view)>& recode) {
  StatusReport recoded = report;
  const auto text = [&](std::string& value) { value = recode(value); };
  const auto optional = [&](std::optional<std::string>& value) {
    // An empty optional stays empty, so a value that is not stored never turns into an empty text.
    if (value) text(*value);
  };
  for (RegistrationReport& registration : recoded.registrations) {
    text(registration.keyName);
    optional(registration.address);
    optional(registration.productVersion);
    optional(registration.functionLibrary);
    optional(registration.configApplication);
    optional(registration.loggingDirectory);
  }
  optional(recoded.iniAddress);
  for (Finding& finding : recoded.findings) {
    text(finding.text);
    for (FindingArgument& argument : finding.arguments) text(argument.text);
  }
  for (OtherRegistration& other : recoded.others) {
    text(other.vendor);
    text(other.name);
    text(other.library);
  }
  if (recoded.probe) text(recoded.probe->problem);
  return recoded;
}

}  // namespace vorn::ctl
