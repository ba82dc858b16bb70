#include "ctl/registry_services.h"

#include <set>
#include <vector>

#include "base/pe_machine.h"
#include "settings/dotted_ipv4.h"
#include "settings/registration_session.h"
#include "store/registration_inspection.h"
#include "store/registration_maintenance.h"
#include "store/registry_layout.h"
#include "store/settings_files.h"

namespace vorn::ctl {
namespace {

// Room for a stored address; ZIVORN.ini is read as the registry text is.
constexpr std::size_t kIniAddressCapacity = kRegTextCapacity;

std::string Api(const RegistrationVariant& variant) { return variant.apiVersionText; }
std::string View(const RegistrationVariant& variant) { return std::string(ViewText(variant.view)); }

std::optional<std::string> PresentText(const RegistrationInspection& inspection, const char* name) {
  const InspectedValue* value = inspection.Value(name);
  if (value == nullptr || value->state != ValueState::Present) return std::nullopt;
  return value->text;
}

std::optional<std::uint32_t> PresentNumber(const RegistrationInspection& inspection, const char* name) {
  const InspectedValue* value = inspection.Value(name);
  if (value == nullptr || value->state != ValueState::Present) return std::nullopt;
  return value->number;
}

std::optional<std::string> IniAddress(RegistrationEnvironment& env) {
  const std::string text =
      env.profiles.ReadString(settings::kSectionDeviceInformation, settings::kKeyIPAddress,
                              env.system.WindowsDirectory() + "\\" + settings::kRp1210File, kIniAddressCapacity);
  // The profile functions give the same empty text for a missing key.
  if (text.empty()) return std::nullopt;
  return text;
}

// The values a report shows, from the own key.
RegistrationReport Report(const RegistrationInspection& inspection) {
  const RegistrationVariant& variant = *inspection.variant;
  RegistrationReport report;
  report.api = variant.api;
  report.view = variant.view;
  report.found = inspection.ownKeyName.has_value();
  report.keyName = inspection.ownKeyName.value_or(std::string());
  report.address = PresentText(inspection, layout::kValueIPAddress);
  report.port = PresentNumber(inspection, layout::kValuePortNum);
  report.logging = PresentNumber(inspection, layout::kValueLogging);
  for (std::size_t i = 0; i < kPinPairCount; ++i) report.pins[i] = PresentNumber(inspection, kPinPairs[i].valueName);
  report.productVersion = PresentText(inspection, layout::kValueProductVersion);
  report.functionLibrary = PresentText(inspection, layout::kValueFunctionLibrary);
  report.configApplication = PresentText(inspection, layout::kValueConfigApplication);
  report.loggingDirectory = PresentText(inspection, layout::kValueLoggingDirectory);
  return report;
}

class Findings {
 public:
  Findings(RegistrationEnvironment& env, RegisteredFiles& files, std::vector<Finding>& out)
      : env_(env), files_(files), out_(out) {}

  void Check(const RegistrationInspection& inspection) {
    const RegistrationVariant& variant = *inspection.variant;
    // A key that exists but cannot be read is named as such, never taken for missing.
    if (!inspection.ParentFound() && inspection.parentResult != kRegFileNotFound) {
      Add(FindingCode::KeyUnreadable,
          {variant.parentPath, View(variant), std::to_string(inspection.parentResult.code()),
           "the API " + Api(variant) + " registration below it cannot be read"});
      return;
    }
    bool unreadableAhead = false;
    for (const DeviceKeyEntry& entry : inspection.deviceKeys) {
      if (entry.ours) break;
      if (entry.Opened()) continue;
      unreadableAhead = true;
      Add(FindingCode::KeyUnreadable,
          {std::string(variant.parentPath) + "\\" + entry.keyName, View(variant),
           std::to_string(entry.openResult.code()),
           inspection.ownKeyName ? "it enumerates ahead of the device's key, where a search for the API " +
                                       Api(variant) + " registration stops"
                                 : "it may hold the API " + Api(variant) + " registration"});
    }
    if (!inspection.ownKeyName) {
      if (!unreadableAhead) Add(FindingCode::RegistrationMissing, {Api(variant), View(variant)});
      return;
    }
    if (!inspection.ownKeyWriteOpen.ok()) {
      Add(FindingCode::RegistrationReadOnly,
          {Api(variant), View(variant), std::to_string(inspection.ownKeyWriteOpen.code())});
    }
    if (inspection.ownKeyCount > 1) {
      Add(FindingCode::DuplicateIdentity, {std::to_string(inspection.ownKeyCount), variant.parentPath, View(variant),
                                           "\"" + *inspection.ownKeyName + "\""});
    }
    for (const InspectedValue& value : inspection.values) {
      if (value.state == ValueState::Missing) {
        Add(FindingCode::ValueMissing, {value.name, Api(variant), View(variant)});
      } else if (value.state == ValueState::WrongKind) {
        Add(FindingCode::ValueWrongKind, {value.name, Api(variant), View(variant), RegistryTypeName(value.storedType),
                                          value.kind == ValueKind::Text ? "REG_SZ" : "REG_DWORD"});
      }
    }
    if (const std::optional<std::string> library = PresentText(inspection, layout::kValueFunctionLibrary)) {
      CheckLibrary(inspection, *library);
    }
    if (const std::optional<std::string> program = PresentText(inspection, layout::kValueConfigApplication)) {
      if (!files_.Exists(*program, variant.view)) {
        Add(FindingCode::ConfigApplicationMissing, {Api(variant), View(variant), *program});
      }
    }
    if (const std::optional<std::string> address = PresentText(inspection, layout::kValueIPAddress)) {
      if (!ParseDottedIPv4(*address)) Add(FindingCode::AddressNotDottedIPv4, {*address, Api(variant), View(variant)});
    }
  }

  void Add(FindingCode code, const std::vector<std::string>& arguments) {
    out_.push_back(MakeFinding(code, arguments));
  }

 private:
  // The library a client of the view loads: it exists, fits the view's
  // bitness, and its version is the one the registration states.
  void CheckLibrary(const RegistrationInspection& inspection, const std::string& library) {
    const RegistrationVariant& variant = *inspection.variant;
    if (!files_.Exists(library, variant.view)) {
      Add(FindingCode::LibraryMissing, {Api(variant), View(variant), library});
      return;
    }
    const std::vector<std::uint8_t> start = files_.ReadStart(library, variant.view, kPeMachineReadSize);
    const PeMachineReading machine = ReadPeMachine(start.data(), start.size());
    const PeMachine needed = variant.view == RegView::Own32 ? PeMachine::I386 : PeMachine::X64;
    if (machine.machine != needed) {
      Add(FindingCode::LibraryMachineMismatch,
          {library, DescribePeMachine(machine), View(variant), needed == PeMachine::I386 ? "i386" : "x64"});
    }
    const std::optional<std::string> stated = PresentText(inspection, layout::kValueProductVersion);
    const std::string today = ProductVersionText(env_.versions, library, variant);
    if (stated && *stated != today) {
      Add(FindingCode::ProductVersionDiffers, {Api(variant), View(variant), *stated, library, today});
    }
  }

  RegistrationEnvironment& env_;
  RegisteredFiles& files_;
  std::vector<Finding>& out_;
};

// The three places the address is kept must agree: a client may read any.
void CheckAddresses(const StatusReport& report, bool view64, Findings& findings) {
  const auto address0404 = [&](RegView view) -> std::optional<std::string> {
    for (const RegistrationReport& registration : report.registrations) {
      if (registration.api == ApiVersion::V0404 && registration.view == view) return registration.address;
    }
    return std::nullopt;
  };
  const std::optional<std::string> own = address0404(RegView::Own32);
  const std::optional<std::string> native = view64 ? address0404(RegView::Native64) : std::nullopt;
  std::set<std::string> distinct;
  for (const auto* address : {&own, &native, &report.iniAddress}) {
    if (*address) distinct.insert(**address);
  }
  if (distinct.size() <= 1) return;
  const auto shown = [](const std::optional<std::string>& address) { return address ? *address : "(none)"; };
  findings.Add(FindingCode::AddressesDisagree,
               {shown(own), view64 ? shown(native) : "(no 64-bit view)", shown(report.iniAddress)});
}

std::string KeyText(std::string_view path, const RegistrationVariant& variant) {
  return "the key HKEY_LOCAL_MACHINE\\" + std::string(path) + " (" + View(variant) + "-bit view)";
}

std::string Refused(std::string_view path, const RegistrationVariant& variant, RegResult result,
                    std::string_view consequence) {
  return KeyText(path, variant) + " cannot be opened for writing (Windows error " + std::to_string(result.code()) +
         "); " + std::string(consequence);
}

// What would stop the save's finder from reaching, or creating, the
// variant's registration with write access: it opens the parent and each key
// ahead of ours for writing, and creates the key (and a missing parent) below
// the nearest key that exists. Nothing is changed.
std::optional<std::string> RegistrationObstacle(Registry& registry, const RegistrationVariant& variant) {
  const std::string registration = "the API " + Api(variant) + " registration";
  const RegExpected<RegKey> parent = OpenLocalMachineKey(registry, variant.parentPath, variant.view, KeyAccess::Write);
  if (parent.result() == kRegFileNotFound) {
    // Created with its parent: the nearest key that exists takes the new keys.
    std::string path = variant.parentPath;
    for (;;) {
      const std::size_t cut = path.find_last_of('\\');
      if (cut == std::string::npos) return std::nullopt;
      path.resize(cut);
      const RegExpected<RegKey> ancestor = OpenLocalMachineKey(registry, path, variant.view, KeyAccess::Write);
      if (ancestor.ok()) return std::nullopt;
      if (ancestor.result() != kRegFileNotFound) {
        return Refused(path, variant, ancestor.result(), registration + " cannot be created below it");
      }
    }
  }
  if (!parent.ok()) return Refused(variant.parentPath, variant, parent.result(), registration + " cannot be reached");
  for (std::uint32_t index = 0;; ++index) {
    const RegExpected<std::string> name = parent.value().SubKeyName(index);
    if (!name.ok()) return std::nullopt;  // not there: it is created below the parent, which takes it
    const RegExpected<RegKey> key = parent.value().OpenSubKey(name.value(), variant.view, KeyAccess::Write);
    if (!key.ok()) {
      return Refused(std::string(variant.parentPath) + "\\" + name.value(), variant, key.result(),
                     "the search for " + registration + " stops there");
    }
    if (IsOwnDeviceKey(key.value())) return std::nullopt;
  }
}
}  // namespace

StatusReport RegistryStatusGatherer::Gather() {
  StatusReport report;
  std::vector<RegistrationInspection> inspections;
  bool view64 = false;
  ForEachRegistration(env_.system, [&](const RegistrationVariant& variant) {
    if (variant.view == RegView::Native64) view64 = true;
    inspections.push_back(InspectRegistration(env_.registry, variant));
  });
  report.iniAddress = IniAddress(env_);
  Findings findings(env_, files_, report.findings);
  for (const RegistrationInspection& inspection : inspections) {
    report.registrations.push_back(Report(inspection));
    findings.Check(inspection);
    for (const DeviceKeyEntry& entry : inspection.deviceKeys) {
      if (!entry.Opened() || entry.ours) continue;
      report.others.push_back(OtherRegistration{
          entry.vendor.value_or(std::string()), entry.name.value_or(std::string()),
          entry.functionLibrary.value_or(std::string()), inspection.variant->api, inspection.variant->view});
    }
  }
  CheckAddresses(report, view64, findings);
  return report;
}

std::optional<RegisteredAddress> RegistryTarget::Read() {
  const RegistrationInspection inspection = InspectRegistration(registry_, kRegistration0404View32);
  if (!inspection.ownKeyName) return std::nullopt;
  return RegisteredAddress{PresentText(inspection, layout::kValueIPAddress),
                           PresentNumber(inspection, layout::kValuePortNum)};
}

SetOutcome RegistrySettingsWriter::Apply(const RequestedChanges& changes) {
  // Nothing is written unless everything to be written can be, by this writer alone.
  SetOutcome outcome;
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
  WriteFailures failures = session.StartUp(settings);

  // What the user would type and choose; the rest stays as loaded.
  if (changes.logging) settings.Logging = *changes.logging;
  for (std::size_t i = 0; i < kPinPairCount; ++i) {
    if (changes.channels[i]) settings.PinSwitch.*kPinPairs[i].field = *changes.channels[i];
  }
  const std::string address = changes.address.value_or(settings.IPAddress);
  failures.Append(session.SaveSettings(settings, settings.Logging != 0, address));
  session.CloseKeys();

  for (const WriteFailure& failed : failures) outcome.failures.push_back(DescribeFailure(failed));
  // Each requested value, read back from every key it belongs in: what the
  // registry took without a failure and yet does not hold. A listed failure
  // already says more than the read-back could.
  if (!outcome.failures.empty()) return outcome;
  ForEachRegistration(env_.system, [&](const RegistrationVariant& variant) {
    const RegistrationInspection inspection = InspectRegistration(env_.registry, variant);
    const std::string where = "the API " + Api(variant) + " key (" + View(variant) + "-bit view)";
    if (!inspection.ownKeyName) {
      outcome.failures.push_back(where + " could not be found or created");
      return;
    }
    const auto expect = [&](const char* name, const std::optional<std::string>& text,
                            const std::optional<std::uint32_t>& number) {
      if ((text && PresentText(inspection, name) != text) || (number && PresentNumber(inspection, name) != number)) {
        outcome.failures.push_back("\"" + std::string(name) + "\" of " + where +
                                   " does not hold what was asked: changed by another program meanwhile");
      }
    };
    if (variant.api == ApiVersion::V0404) expect(layout::kValueIPAddress, changes.address, std::nullopt);
    expect(layout::kValueLogging, std::nullopt, changes.logging);
    for (std::size_t i = 0; i < kPinPairCount; ++i) expect(kPinPairs[i].valueName, std::nullopt, changes.channels[i]);
  });
  if (changes.address && IniAddress(env_) != changes.address) {
    outcome.failures.push_back(
        "IPAddress of ZIVORN.ini does not hold what was asked: changed by another program meanwhile");
  }
  return outcome;
}

std::vector<std::string> RegistrySettingsWriter::WriteObstacles() { return SettingsWriteObstacles(env_, files_); }

std::vector<std::string> SettingsWriteObstacles(RegistrationEnvironment& env, FileWriteCheck& files) {
  std::vector<std::string> obstacles;
  ForEachRegistration(env.system, [&](const RegistrationVariant& variant) {
    if (std::optional<std::string> obstacle = RegistrationObstacle(env.registry, variant)) {
      obstacles.push_back(std::move(*obstacle));
    }
  });
  const std::string ini = env.system.WindowsDirectory() + "\\" + settings::kRp1210File;
  if (const long code = files.OpenForWriting(ini); code != 0) {
    obstacles.push_back(ini + " cannot be opened for writing (Windows error " + std::to_string(code) + ")");
  }
  return obstacles;
}

}  // namespace vorn::ctl
