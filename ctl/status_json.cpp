/*
 * Builds the JSON for a status report and for a connection attempt. ordered_json keeps keys in the
 * order they are inserted, so the order written here is the order in the output. Texts go in as
 * they come, which means the caller must have recoded them to UTF-8 first.
 */
#include "ctl/status_json.h"

#include "ctl/json_output.h"
#include "ctl/logging_words.h"

namespace vorn::ctl {
namespace {

using json = nlohmann::ordered_json;

template <class Value>
json OrNull(const std::optional<Value>& value) {
  // Only an absent value becomes null; a stored 0 or an empty text stays what it is.
  return value ? json(*value) : json(nullptr);
}

json RegistrationJson(const RegistrationReport& r) {
  json pins = json::object();
  for (std::size_t i = 0; i < kPinPairCount; ++i) pins[kPinPairs[i].name] = OrNull(r.pins[i]);
  json logging = nullptr;
  // Stays null without a stored word, while a stored 0 gives an object with "word" 0 and its
  // meaning.
  if (r.logging) logging = {{"word", *r.logging}, {"meaning", LoggingMeaning(*r.logging)}};
  return {
      {"api", ApiText(r.api)},
      {"view", ViewText(r.view)},
      {"found", r.found},
      {"key_name", r.found ? json(r.keyName) : json(nullptr)},
      {"ip_address", OrNull(r.address)},
      {"port", OrNull(r.port)},
      {"logging", logging},
      {"pins", pins},
      {"product_version", OrNull(r.productVersion)},
      {"function_library", OrNull(r.functionLibrary)},
      {"config_application", OrNull(r.configApplication)},
      {"logging_directory", OrNull(r.loggingDirectory)},
  };
}

}  // namespace

json ProbeJson(const ProbeReport& probe) {
  return {
      {"target", probe.target.empty() ? json(nullptr) : json(probe.target)},
      {"result", probe.outcome ? json(ProbeResultWord(probe.outcome->result)) : json(nullptr)},
      {"problem", probe.problem.empty() ? json(nullptr) : json(probe.problem)},
  };
}

json StatusJson(const StatusReport& report) {
  json registrations = json::array();
  for (const RegistrationReport& registration : report.registrations) {
    registrations.push_back(RegistrationJson(registration));
  }
  json findings = json::array();
  for (const Finding& finding : report.findings) {
    const FindingKind& kind = KindOf(finding.code);
    // Scripts get the table's id, not the enum's number, so reordering the enum does not change
    // the output.
    findings.push_back({{"code", kind.id}, {"severity", SeverityText(kind.severity)}, {"text", finding.text}});
  }
  json others = json::array();
  for (const OtherRegistration& other : report.others) {
    // Unlike the registrations above, a value absent here shows as "", since the report holds
    // plain strings.
    others.push_back({{"vendor", other.vendor},
                      {"name", other.name},
                      {"library", other.library},
                      {"api", ApiText(other.api)},
                      {"view", ViewText(other.view)}});
  }
  json object = JsonDocument();
  object["registrations"] = registrations;
  object["ini_address"] = OrNull(report.iniAddress);
  object["findings"] = findings;
  object["other_registrations"] = others;
  // Without a probe the key is left out altogether rather than set to null.
  if (report.probe) {
    object["probe"] = ProbeJson(*report.probe);
  }
  return object;
}

}  // namespace vorn::ctl
