#include "ctl/registry_repair.h"

#include <vector>

#include "base/ignore_result.h"
#include "base/printable_text.h"
#include "ctl/registry_services.h"
#include "settings/registration_session.h"
#include "store/kept_settings.h"
#include "store/registration_inspection.h"
#include "store/registration_maintenance.h"
#include "store/registry_layout.h"
#include "store/settings_files.h"

namespace vorn::ctl {
namespace {

// What each registration should hold, as a fresh registration writes it,
// with the user's settings from `kept` and the one `address`.
std::vector<FreshValue> TargetsOf(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                  const KeptSettings& kept, const std::string& address) {
  KeptSettings chosen = kept;
  chosen.address = address;
  return FreshRegistrationValues(env, variant, chosen);
}

// The stored value as a change line shows it; its kind is named when it is
// not the one `text` says it should be.
std::string Shown(const RegExpected<RegValue>& read, bool text) {
  if (!read.ok()) return read.result() == kRegFileNotFound ? "(missing)" : "(too long)";
  const RegValue& value = read.value();
  const std::optional<std::uint32_t> number = NumberOf(value.data);
  if (text && value.type == kRegSz) return InQuotes(TextOf(value.data));
  if (!text && value.type == kRegDword && number) return std::to_string(*number);
  return RegistryTypeName(value.type) + (IsTextType(value.type) ? " " + InQuotes(TextOf(value.data)) : "");
}

// The values of `key` that differ from `targets`, with what each should become.
struct Difference {
  const FreshValue* target;
  std::string before;
};
std::vector<Difference> Differences(const RegKey& key, const std::vector<FreshValue>& targets) {
  std::vector<Difference> differences;
  for (const FreshValue& target : targets) {
    const RegExpected<RegValue> read = key.ReadValue(target.name, target.text ? kRegTextCapacity : kRegNumberCapacity);
    // A value whose reading is refused is left alone: it may hold what nobody can see.
    if (IsReadRefusal(read.result())) continue;
    if (target.text) {
      if (read.ok() && read.value().type == kRegSz && TextOf(read.value().data) == target.textValue) continue;
    } else {
      const std::optional<std::uint32_t> stored =
          read.ok() && read.value().type == kRegDword ? NumberOf(read.value().data) : std::nullopt;
      if (stored && (target.usersChoice || *stored == target.number)) continue;
    }
    differences.push_back({&target, Shown(read, target.text)});
  }
  return differences;
}

std::string ShownTarget(const FreshValue& target) {
  return target.text ? InQuotes(target.textValue) : std::to_string(target.number);
}

// The plan: each registration's key (opened for reading) or its absence,
// and the differences.
class Plan {
 public:
  Plan(RegistrationEnvironment& env, bool view64, const KeptSettings& kept, const std::string& address)
      : env_(env), view64_(view64), kept_(kept), address_(address) {}

  // Compares every registration and ZIVORN.ini with what they should hold.
  // `keys`: the session's open keys, when it has them; else each key is
  // found and opened for reading.
  std::vector<RepairChange> Compare(RegistrationKeys* keys) {
    std::vector<RepairChange> changes;
    writes_.clear();
    targets_.clear();
    targets_.reserve(4);
    for (const RegistrationVariant* variant : RegistrationsInOrder(view64_)) {
      targets_.push_back(TargetsOf(env_, *variant, kept_, address_));
      const std::vector<FreshValue>& targets = targets_.back();
      RegKey opened;
      const RegKey* key = nullptr;
      if (keys != nullptr) {
        key = &(keys->*variant->slot);
      } else {
        const RegistrationInspection inspection = InspectRegistration(env_.registry, *variant);
        if (!inspection.ownKeyName) {
          changes.push_back({RegistrationPlace(*variant), "", "(missing)", "created"});
          continue;
        }
        opened = OpenLocalMachineKey(env_.registry, std::string(variant->parentPath) + "\\" + *inspection.ownKeyName,
                                     variant->view, KeyAccess::Read)
                     .value_or(RegKey());
        key = &opened;
      }
      if (!key->IsOpen()) continue;
      for (const Difference& difference : Differences(*key, targets)) {
        changes.push_back(
            {RegistrationPlace(*variant), difference.target->name, difference.before, ShownTarget(*difference.target)});
        writes_.push_back({variant, difference.target});
      }
    }
    const std::optional<std::string> ini = ReadRp1210Address(env_.profiles, env_.system);
    iniDiffers_ = ini != address_;
    if (iniDiffers_) {
      changes.push_back({settings::kRp1210File,
                         std::string("[") + settings::kSectionDeviceInformation + "] " + settings::kKeyIPAddress,
                         ini ? InQuotes(*ini) : "(missing)", InQuotes(address_)});
    }
    return changes;
  }

  // Writes what the last Compare over the session's keys found different.
  WriteFailures Write(RegistrationKeys& keys) {
    WriteFailures failures;
    for (const auto& [variant, target] : writes_) {
      RegistrationWrites writes(*variant, keys.*variant->slot, failures);
      WriteFreshValue(writes, *target);
    }
    if (iniDiffers_) {
      WriteRp1210Entry(env_.profiles, settings::kSectionDeviceInformation, settings::kKeyIPAddress, address_, failures);
    }
    return failures;
  }

 private:
  RegistrationEnvironment& env_;
  bool view64_;
  const KeptSettings& kept_;
  std::string address_;
  // Kept for the writes: the targets of each comparison, and the differences.
  std::vector<std::vector<FreshValue>> targets_;
  std::vector<std::pair<const RegistrationVariant*, const FreshValue*>> writes_;
  bool iniDiffers_ = false;
};

}  // namespace

RepairOutcome RegistryRepairer::Repair(const std::optional<std::string>& address, bool dryRun) {
  RepairOutcome outcome;
  const HeldSettingsLock held(lock_);
  if (!held.Held()) {
    outcome.obstacles.push_back(held.Refusal());
    return outcome;
  }
  const bool view64 = env_.system.RunningUnderWow64();
  // The user's settings as the dialog would show them, before anything changes.
  const KeptSettings kept = ReadKeptSettings(env_, view64);
  Plan plan(env_, view64, kept, address.value_or(kept.address));
  outcome.changes = plan.Compare(nullptr);

  if (!dryRun && !outcome.changes.empty()) {
    outcome.obstacles = SettingsWriteObstacles(env_, fileCheck_);
    if (!outcome.obstacles.empty()) return outcome;
    // The quiet start: every registration found or created, the own view's
    // API 04.04 key repaired. Then only what still differs is written.
    RegistrationSession session(env_);
    DeviceSettings settings;
    WriteFailures failures = session.StartUp(settings);
    IgnoreResult(plan.Compare(&session.Keys()), "the changes were listed from the first comparison");
    failures.Append(plan.Write(session.Keys()));
    session.CloseKeys();
    for (const WriteFailure& failure : failures) outcome.failures.push_back(DescribeFailure(failure));
  }
  RegistryStatusGatherer status(env_, files_);
  for (const Finding& finding : status.Gather().findings) {
    if (KindOf(finding.code).severity == Severity::Error) outcome.remaining.push_back(finding);
  }
  return outcome;
}

}  // namespace vorn::ctl
