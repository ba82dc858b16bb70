/*
 * Collects the settings that surviving registrations hold, starting from the defaults of
 * KeptSettings. The registrations are inspected in order of preference and those with a key are
 * kept in that order; each setting then comes from the first of them that holds it as a proper
 * value. With no registration found, the defaults come back with `firstInstall` still true.
 */
#include "store/kept_settings.h"

#include <optional>
#include <vector>

#include "store/registration_inspection.h"
#include "store/registration_maintenance.h"
#include "store/registration_variant.h"

namespace vorn {
namespace {

// When no source has the value, `out` stays as it was, so the caller's default stands.
template <class Value>
void TakeFirst(const std::vector<const RegistrationInspection*>& sources, const char* name, Value& out) {
  for (const RegistrationInspection* source : sources) {
    const InspectedValue* value = source->Value(name);
    if (value == nullptr || value->state != ValueState::Present) continue;
    if constexpr (std::is_same_v<Value, std::string>) {
      out = value->text;
    } else {
      out = value->number;
    }
    return;
  }
}

}  // namespace

KeptSettings ReadKeptSettings(RegistrationEnvironment& env, bool view64) {
  // In the order the rule takes them; the 64-bit view only on 64-bit Windows.
  std::vector<RegistrationInspection> found;
  for (const RegistrationVariant* variant :
       {&kRegistration0404View32, &kRegistration0404View64, &kRegistration0500View32, &kRegistration0500View64}) {
    if (variant->view == RegView::Native64 && !view64) continue;
    RegistrationInspection inspection = InspectRegistration(env.registry, *variant);
    if (inspection.ownKeyName) found.push_back(std::move(inspection));
  }
  KeptSettings kept;
  if (found.empty()) return kept;
  kept.firstInstall = false;

  // These point into `found`, which must not grow from here on, or they would dangle.
  std::vector<const RegistrationInspection*> api0404, all;
  for (const RegistrationInspection& inspection : found) {
    all.push_back(&inspection);
    if (inspection.variant->api == ApiVersion::V0404) api0404.push_back(&inspection);
  }
  if (api0404.empty()) {
    if (std::optional<std::string> ini = ReadRp1210Address(env.profiles, env.system)) kept.address = std::move(*ini);
  }
  // With no API 04.04 registration these two calls change nothing, so an address taken from the
  // ini file stands.
  TakeFirst(api0404, layout::kValueIPAddress, kept.address);
  TakeFirst(api0404, layout::kValuePortNum, kept.port);
  TakeFirst(all, layout::kValueLogging, kept.logging);
  for (std::size_t i = 0; i < layout::kPinValueCount; ++i) TakeFirst(all, layout::kPinValues[i].name, kept.pins[i]);
  return kept;
}

}  // namespace vorn
