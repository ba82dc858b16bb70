/*
 * Reads the registrations for status and probe, and writes requested changes to the registrations
 * and ZIVORN.ini. Reading goes through InspectRegistration, whose results are either handed to
 * DiagnoseRegistrations or reduced to one address and port. Writing runs in a fixed order: take
 * the settings lock, look for obstacles, start a registration session, overlay the requested
 * values on the loaded settings, save, close the keys, and inspect the registry again.
 * SettingsWriteObstacles is a free function because the repair runs the same check before its own
 * writes.
 */
#include "ctl/registry_services.h"

#include <vector>

#include "ctl/status_diagnosis.h"
#include "settings/registration_session.h"
#include "store/registration_inspection.h"
#include "store/registration_maintenance.h"
#include "store/registry_layout.h"
#include "store/settings_files.h"

namespace vorn::ctl {
namespace {

// The view is part of the text because one path can name two different keys, one in the 32-bit and
// one in the 64-bit view.
std::string KeyText(std::string_view path, const RegistrationVariant& variant) {
  return "the key HKEY_LOCAL_MACHINE\\" + std::string(path) + " (" + ViewOf(variant) + "-bit view)";
}

// Words a refusal to open for writing only; a key that cannot be read is worded in
// DescribeObstacle itself.
std::string Refused(std::string_view path, const RegistrationVariant& variant, RegResult result,
                    std::string_view consequence) {
  return KeyText(path, variant) + " cannot be opened for writing (Windows error " + std::to_string(result.code()) +
         "); " + std::string(consequence);
}

// The obstacle as a line of `set`'s output.
std::string DescribeObstacle(const RegistrationObstacle& obstacle, const RegistrationVariant& variant) {
  using Kind = RegistrationObstacle::Kind;
  const std::string registration = "the API " + ApiOf(variant) + " registration";
  // This wording stands for a kind that none of the tests below picks out. SearchStops returns
  // early because there a read was refused, so the "for writing" sentence of Refused would be
  // untrue.
  std::string consequence = registration + " cannot be reached";
  if (obstacle.kind == Kind::CannotCreate) consequence = registration + " cannot be created below it";
  if (obstacle.kind == Kind::CannotWrite) consequence = "it is " + registration;
  if (obstacle.kind == Kind::SearchStops) {
    return KeyText(obstacle.keyPath, variant) + " cannot be opened for reading (Windows error " +
           std::to_string(obstacle.result.code()) + "); the search for " + registration + " stops there";
  }
  return Refused(obstacle.keyPath, variant, obstacle.result, consequence);
}

}  // namespace

StatusReport RegistryStatusGatherer::Gather() {
  std::vector<RegistrationInspection> inspections;
  ForEachRegistration(env_.system, [&](const RegistrationVariant& variant) {
    inspections.push_back(InspectRegistration(env_.registry, variant));
  });
  return DiagnoseRegistrations(inspections, ReadRp1210Address(env_.profiles, env_.system), env_.versions, files_);
}

// A missing registration gives nothing at all, while a registration that lacks one of the two
// values still gives a result with just that field empty.
std::optional<RegisteredAddress> RegistryTarget::Read() {
  const RegistrationInspection inspection = InspectRegistration(registry_, kRegistration0404View32);
  if (!inspection.ownKeyName) return std::nullopt;
  return RegisteredAddress{inspection.PresentText(layout::kValueIPAddress),
                           inspection.PresentNumber(layout::kValuePortNum)};
}

SetOutcome RegistrySettingsWriter::Apply(const RequestedChanges& changes) {
  // Nothing is written unless everything to be written can be, by this writer alone.
  SetOutcome outcome;
  // Lives until the function returns, so the read-back at the end also runs under the lock.
  const HeldSettingsLock held(lock_);
  if (!held.Held()) {
    outcome.obstacles.push_back(held.Refusal());
    return outcome;
  }
  outcome.obstacles = WriteObstacles();
  if (!outcome.obstacles.empty()) return outcome;

  // The dialog's start-up: every registration found or made, loaded, repaired.
  RegistrationSession session(env_);
  DeviceSettings settings;
  // A failed write here does not stop the save; both sets of failures are reported together.
  WriteFailures failures = session.StartUp(settings);

  // What the user would type and choose; the rest stays as loaded.
  if (changes.address) settings.IPAddress = *changes.address;
  if (changes.logging) settings.Logging = *changes.logging;
  // The index ties changes.channels to kPinPairs, here and in the read-back, so the two must keep
  // the same order. A channel without a requested value keeps what StartUp loaded.
  for (std::size_t i = 0; i < kPinPairCount; ++i) {
    if (changes.channels[i]) settings.PinSwitch.*kPinPairs[i].field = *changes.channels[i];
  }
  failures.Append(session.SaveSettings(settings));
  session.CloseKeys();

  for (const WriteFailure& failed : failures) outcome.failures.push_back(DescribeFailure(failed));
  // Each requested value, read back from every key it belongs in: what the
  // registry took without a failure and yet does not hold. A listed failure
  // already says more than the read-back could.
  if (!outcome.failures.empty()) return outcome;
  ForEachRegistration(env_.system, [&](const RegistrationVariant& variant) {
    const RegistrationInspection inspection = InspectRegistration(env_.registry, variant);
    const std::string where = "the API " + ApiOf(variant) + " key (" + ViewOf(variant) + "-bit view)";
    // The return leaves only the lambda, so the remaining registrations are still checked.
    if (!inspection.ownKeyName) {
      outcome.failures.push_back(where + " could not be found or created");
      return;
    }
    // An empty optional means the value was not asked for and is not compared. A requested value
    // that is missing from the key counts as different: with Logging asked as 1, both a stored 0
    // and no stored value add a failure.
    const auto expect = [&](const char* name, const std::optional<std::string>& text,
                            const std::optional<std::uint32_t>& number) {
      if ((text && inspection.PresentText(name) != text) || (number && inspection.PresentNumber(name) != number)) {
        outcome.failures.push_back("\"" + std::string(name) + "\" of " + where +
                                   " does not hold what was asked: changed by another program meanwhile");
      }
    };
    // The address is compared in the API 04.04 registrations only, Logging and the pins in every
    // registration visited.
    if (variant.api == ApiVersion::V0404) expect(layout::kValueIPAddress, changes.address, std::nullopt);
    expect(layout::kValueLogging, std::nullopt, changes.logging);
    for (std::size_t i = 0; i < kPinPairCount; ++i) expect(kPinPairs[i].valueName, std::nullopt, changes.channels[i]);
  });
  if (changes.address && ReadRp1210Address(env_.profiles, env_.system) != changes.address) {
    outcome.failures.push_back(
        "IPAddress of ZIVORN.ini does not hold what was asked: changed by another program meanwhile");
  }
  return outcome;
}

std::vector<std::string> RegistrySettingsWriter::WriteObstacles() { return SettingsWriteObstacles(env_, files_); }

// Gathers every refusal instead of stopping at the first, so one run shows all that stands in the
// way. An empty list means that the writes may start.
std::vector<std::string> SettingsWriteObstacles(RegistrationEnvironment& env, FileWriteCheck& files) {
  std::vector<std::string> obstacles;
  ForEachRegistration(env.system, [&](const RegistrationVariant& variant) {
    if (const std::optional<RegistrationObstacle> obstacle = FindRegistrationObstacle(env.registry, variant)) {
      obstacles.push_back(DescribeObstacle(*obstacle, variant));
    }
  });
  const std::string ini = settings::Rp1210FilePath(env.system);
  if (const WindowsStatus refusal = files.OpenForWriting(ini); !refusal.ok()) {
    obstacles.push_back(ini + " cannot be opened for writing (Windows error " + std::to_string(refusal.code()) + ")");
  }
  return obstacles;
}

}  // namespace vorn::ctl
