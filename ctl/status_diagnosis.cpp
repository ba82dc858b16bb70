/*
 * Judges the inspected registrations against the files they name and against the address in the
 * ini file. DiagnoseRegistrations takes the inspections in order: Report copies the values to
 * show, and Findings::Check appends what is wrong, going from access to the keys down to single
 * values and files. The addresses are compared last, because that needs every registration already
 * in the report.
 */
#include "ctl/status_diagnosis.h"

#include <set>
#include <utility>

#include "base/pe_machine.h"
#include "settings/dotted_ipv4.h"
#include "store/registration_maintenance.h"
#include "store/registry_layout.h"

namespace vorn::ctl {
namespace {

// The values a report shows, from the own key.
RegistrationReport Report(const RegistrationInspection& inspection) {
  // Each inspection must have its variant set; Check relies on it as well.
  const RegistrationVariant& variant = *inspection.variant;
  RegistrationReport report;
  report.api = variant.api;
  report.view = variant.view;
  // An absent key leaves keyName empty, so readers go by `found`.
  report.found = inspection.ownKeyName.has_value();
  report.keyName = inspection.ownKeyName.value_or(std::string());
  report.address = inspection.PresentText(layout::kValueIPAddress);
  report.port = inspection.PresentNumber(layout::kValuePortNum);
  report.logging = inspection.PresentNumber(layout::kValueLogging);
  // pins[i] belongs to kPinPairs[i]; whoever prints the report pairs the two by the same index.
  for (std::size_t i = 0; i < kPinPairCount; ++i) report.pins[i] = inspection.PresentNumber(kPinPairs[i].valueName);
  report.productVersion = inspection.PresentText(layout::kValueProductVersion);
  report.functionLibrary = inspection.PresentText(layout::kValueFunctionLibrary);
  report.configApplication = inspection.PresentText(layout::kValueConfigApplication);
  report.loggingDirectory = inspection.PresentText(layout::kValueLoggingDirectory);
  return report;
}

// Appends to a vector it does not own, and reaches files and versions through references, so all
// three must outlive it.
class Findings {
 public:
  Findings(FileVersions& versions, RegisteredFiles& files, std::vector<Finding>& out)
      : versions_(versions), files_(files), out_(out) {}

  void Check(const RegistrationInspection& inspection) {
    const RegistrationVariant& variant = *inspection.variant;
    // A key that exists but cannot be read is named as such, never taken for missing.
    if (!inspection.ParentFound() && inspection.parentResult != kRegFileNotFound) {
      Add(FindingCode::KeyUnreadable,
          {variant.parentPath, ViewOf(variant), std::to_string(inspection.parentResult.code()),
           "the API " + ApiOf(variant) + " registration below it cannot be read"});
      // Nothing below an unreadable parent can be judged. A parent that is merely missing passes
      // the test above and, having no own key, ends as RegistrationMissing.
      return;
    }
    bool unreadableAhead = false;
    for (const DeviceKeyEntry& entry : inspection.deviceKeys) {
      // Keys behind the device's own do not hinder a search for it. With an unreadable A, then the
      // own key, then an unreadable B, only A is reported. When there is no own key, the loop runs
      // through all entries.
      if (entry.ours) break;
      if (entry.Opened()) continue;
      unreadableAhead = true;
      Add(FindingCode::KeyUnreadable,
          {std::string(variant.parentPath) + "\\" + entry.keyName, ViewOf(variant),
           std::to_string(entry.openResult.code()),
           inspection.ownKeyName ? "it enumerates ahead of the device's key, where a search for the API " +
                                       ApiOf(variant) + " registration stops"
                                 : "it may hold the API " + ApiOf(variant) + " registration"});
    }
    if (!inspection.ownKeyName) {
      // An unreadable key may hold the registration, so "missing" is claimed only when there was
      // none; otherwise KeyUnreadable stands in its place.
      if (!unreadableAhead) Add(FindingCode::RegistrationMissing, {ApiOf(variant), ViewOf(variant)});
      return;
    }
    // No return here: a key this user cannot write still gets its values checked.
    if (!inspection.ownKeyWriteOpen.ok()) {
      Add(FindingCode::RegistrationReadOnly,
          {ApiOf(variant), ViewOf(variant), std::to_string(inspection.ownKeyWriteOpen.code())});
    }
    if (inspection.ownKeyCount > 1) {
      Add(FindingCode::DuplicateIdentity, {std::to_string(inspection.ownKeyCount), variant.parentPath, ViewOf(variant),
                                           FindingArgument::Value(*inspection.ownKeyName)});
    }
    // One finding per value in either of these two states; any other state passes silently.
    for (const InspectedValue& value : inspection.values) {
      if (value.state == ValueState::Missing) {
        Add(FindingCode::ValueMissing, {value.name, ApiOf(variant), ViewOf(variant)});
      } else if (value.state == ValueState::WrongKind) {
        Add(FindingCode::ValueWrongKind,
            {value.name, ApiOf(variant), ViewOf(variant), RegistryTypeName(value.storedType),
             value.kind == ValueKind::Text ? "REG_SZ" : "REG_DWORD"});
      }
    }
    if (const std::optional<std::string> library = inspection.PresentText(layout::kValueFunctionLibrary)) {
      CheckLibrary(inspection, *library);
    }
    if (const std::optional<std::string> program = inspection.PresentText(layout::kValueConfigApplication)) {
      if (!files_.Exists(*program, variant.view)) {
        Add(FindingCode::ConfigApplicationMissing, {ApiOf(variant), ViewOf(variant), FindingArgument::Value(*program)});
      }
    }
    if (const std::optional<std::string> address = inspection.PresentText(layout::kValueIPAddress)) {
      // Only the form is judged here; whether the stored addresses match each other is left to
      // CheckAddresses.
      if (!ParseDottedIPv4(*address)) {
        Add(FindingCode::AddressNotDottedIPv4, {FindingArgument::Value(*address), ApiOf(variant), ViewOf(variant)});
      }
    }
  }

  void Add(FindingCode code, std::vector<FindingArgument> arguments) {
    out_.push_back(MakeFinding(code, std::move(arguments)));
  }

 private:
  // The library a client of the view loads: it exists, fits the view's
  // bitness, and its version is the one the registration states.
  void CheckLibrary(const RegistrationInspection& inspection, const std::string& library) {
    const RegistrationVariant& variant = *inspection.variant;
    // A missing file ends the check, since neither its machine nor its version could be read.
    if (!files_.Exists(library, variant.view)) {
      Add(FindingCode::LibraryMissing, {ApiOf(variant), ViewOf(variant), FindingArgument::Value(library)});
      return;
    }
    const std::vector<std::uint8_t> start = files_.ReadStart(library, variant.view, kPeMachineReadSize);
    // Only the start of the file is read. Whatever ReadPeMachine makes of it, any result but the
    // needed machine counts as a mismatch.
    const PeMachineReading machine = ReadPeMachine(start.data(), start.size());
    const PeMachine needed = variant.view == RegView::Own32 ? PeMachine::I386 : PeMachine::X64;
    if (machine.machine != needed) {
      Add(FindingCode::LibraryMachineMismatch, {FindingArgument::Value(library), DescribePeMachine(machine),
                                                ViewOf(variant), needed == PeMachine::I386 ? "i386" : "x64"});
    }
    // A machine mismatch does not stop the version check, so one library can bring both findings.
    // The versions are compared as text, so "4.4" and "4.4.0" would differ; without a stated
    // version there is nothing to compare.
    const std::optional<std::string> stated = inspection.PresentText(layout::kValueProductVersion);
    const std::string today = ProductVersionText(versions_, library, variant);
    if (stated && *stated != today) {
      Add(FindingCode::ProductVersionDiffers, {ApiOf(variant), ViewOf(variant), FindingArgument::Value(*stated),
                                               FindingArgument::Value(library), FindingArgument::Value(today)});
    }
  }

  FileVersions& versions_;
  RegisteredFiles& files_;
  std::vector<Finding>& out_;
};

// The three places the address is kept must agree: a client may read any.
void CheckAddresses(const StatusReport& report, bool view64, Findings& findings) {
  // Takes the first API 04.04 registration of the view. A registration that is not in the report
  // and one that holds no address both give nothing.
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
  const auto shown = [](const std::optional<std::string>& address) {
    return address ? FindingArgument::Value(*address) : FindingArgument("(none)");
  };
  // The order must match the three places in the message of AddressesDisagree: 32-bit view, 64-bit
  // view, ini file.
  findings.Add(FindingCode::AddressesDisagree,
               {shown(own), view64 ? shown(native) : "(no 64-bit view)", shown(report.iniAddress)});
}

}  // namespace

StatusReport DiagnoseRegistrations(const std::vector<RegistrationInspection>& inspections,
                                   const std::optional<std::string>& iniAddress, FileVersions& versions,
                                   RegisteredFiles& files) {
  StatusReport report;
  report.iniAddress = iniAddress;
  // Bound to report.findings, so every Check and Add below writes straight into the report that is
  // returned.
  Findings findings(versions, files, report.findings);
  bool view64 = false;
  for (const RegistrationInspection& inspection : inspections) {
    // Set by an inspection of the 64-bit view even when no key was found there. That lets the
    // message tell "(none)" from "(no 64-bit view)".
    if (inspection.variant->view == RegView::Native64) view64 = true;
    report.registrations.push_back(Report(inspection));
    findings.Check(inspection);
    for (const DeviceKeyEntry& entry : inspection.deviceKeys) {
      // Entries that did not open have no values to list; they are dealt with in Check. A value
      // absent from an opened entry becomes empty text.
      if (!entry.Opened() || entry.ours) continue;
      report.others.push_back(OtherRegistration{
          entry.vendor.value_or(std::string()), entry.name.value_or(std::string()),
          entry.functionLibrary.value_or(std::string()), inspection.variant->api, inspection.variant->view});
    }
  }
  CheckAddresses(report, view64, findings);
  return report;
}

}  // namespace vorn::ctl
