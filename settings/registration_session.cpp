/*
 * Finds or creates the driver's registrations, repairs their values, loads them for the dialog and
 * saves what was edited. StartUp comes first: it obtains the keys, loads, repairs by what that
 * load found, and loads again. Loading leaves two things for later steps: bits in unread_ for
 * fields that gave nothing usable, and loaded_, the copy SaveSettings hands to its write test.
 * Registry writes go through WritesTo, which pairs a key with the status kept from a failed
 * attempt to obtain it. Failures are collected and returned to the caller.
 */
#include "settings/registration_session.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "settings/pin_pairs.h"
#include "store/registration_maintenance.h"
#include "store/registry_layout.h"
#include "store/settings_files.h"

namespace vorn {
namespace {

// The fields the save writes, one bit each, for remembering which could not
// be read; the pin pairs follow from kFieldPins, one bit each in kPinPairs' order.
enum SavedField : std::uint32_t {
  kFieldAddress = 1u << 0,
  kFieldPort = 1u << 1,
  kFieldLogging = 1u << 2,
  kFieldPins = 1u << 3,
};

// Pair 0 gets bit 3 and pair 3 gets bit 6, so a further field must stay clear of bits 3 to 6.
constexpr std::uint32_t PinField(std::size_t pair) { return kFieldPins << pair; }

// The address is handled as a registry text: at most 4999 characters.
constexpr std::size_t kAddressMaxChars = kRegTextCapacity - 1;

}  // namespace

std::string DebugLevelText(LoggingFlags flags) {
  std::string text = std::to_string(flags);
  // Each later test overrides the earlier ones, so Data beats Trace and Trace beats Error: flags 7
  // give "4", flags 3 give "2", a lone legacy bit (8) gives "1", and 0 stays "0".
  if (flags & (LogError | LogErrorLegacy)) text = "1";
  if (flags & LogTrace) text = "2";
  if (flags & LogData) text = "4";
  return text;
}

std::string DebugModeText(LoggingFlags flags) { return (flags & LogAppend) ? "1" : "0"; }

std::string ProtocolsSupportedText() {
  std::vector<std::string> items(std::size(layout::kProtocolCounts));
  for (const layout::ProtocolCount& protocol : layout::kProtocolCounts) {
    // shownAt sets the place in the text, whatever the table's order; at() throws if it lies past
    // the table's size.
    items.at(protocol.shownAt) = protocol.name + (":" + std::to_string(protocol.channels));
  }
  // Format by format, then channel by channel: CAN_CH1..4, ISO15765_CH1..4, ...
  for (const char* format : layout::kChannelFormats) {
    for (int channel = 1; channel <= layout::kChannelCount; ++channel) {
      items.push_back(ChannelValueName(format, channel) + ":" + std::to_string(layout::kChannelValue));
    }
  }
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

const KeptSettings& RegistrationSession::Kept() {
  // Read on first use and then kept. The read uses view64_, so ObtainRegistrations must have set
  // it; the reference holds until that method resets kept_.
  if (!kept_) kept_ = ReadKeptSettings(env_, view64_);
  return *kept_;
}

WriteFailures RegistrationSession::ObtainRegistrations() {
  WriteFailures failures;
  // The probe is asked once, before the first registration: a registration
  // created in the own view takes its settings from the 64-bit view too.
  view64_ = env_.system.RunningUnderWow64();
  kept_.reset();
  // Handed over as a callback, so the settings are read only when they are called for.
  const KeptSettingsSource kept = [this]() -> const KeptSettings& { return Kept(); };
  for (const RegistrationVariant* each : RegistrationsInOrder(view64_)) {
    const RegistrationVariant& variant = *each;
    ObtainedRegistration obtained = FindOrCreateRegistration(env_, variant, keys_, kept);
    if (obtained.created) freshRegistration_ = true;
    for (const WriteFailure& failure : obtained.failures) {
      // A failure without a value name concerns the key itself. emplace keeps the first status for
      // a variant, and WritesTo looks it up later.
      if (failure.value.empty()) notObtained_.emplace(&variant, failure.status);
    }
    failures.Append(std::move(obtained.failures));
  }
  return failures;
}

std::string RegistrationSession::ReadText(const char* name, std::uint32_t field) {
  const RegExpected<RegValue> read = keys_.Key0404.ReadValue(name, kRegTextCapacity);
  lastRegistryStatus_ = read.result();
  if (!read.ok()) {
    unread_ |= field;
    return std::string();
  }
  return TextOf(read.value().data);
}

std::uint32_t RegistrationSession::ReadNumber(const char* name, std::uint32_t field) {
  const RegExpected<RegValue> read = keys_.Key0404.ReadValue(name, kRegNumberCapacity);
  lastRegistryStatus_ = read.result();
  lastType_ = read.ok() ? read.value().type : 0;
  const std::optional<std::uint32_t> number = read.ok() ? NumberOf(read.value().data) : std::nullopt;
  // A value that was read but holds no number is marked too, while lastRegistryStatus_ stays ok; a
  // caller that needs the difference must look at both.
  if (!number) unread_ |= field;
  return number.value_or(0);
}

void RegistrationSession::LoadRegistration(DeviceSettings& settings) {
  unread_ = 0;
  settings.Vendor = ReadText(layout::kValueVendor);
  settings.Name = ReadText(layout::kValueName);
  settings.ConfigApplication = ReadText(layout::kValueConfigApplication);
  // APIVersions and RP1210Version come from constants, and ProtocolsSupported is left alone here;
  // RepairRegistration fills it.
  settings.APIVersions = kApiVersionsText;
  settings.RP1210Version = kRp1210VersionText;
  settings.TimeStampResolution = ReadNumber(layout::kValueTimeStampResolution);
  settings.ProductVersion = ReadText(layout::kValueProductVersion);
  settings.IPAddress = ReadText(layout::kValueIPAddress, kFieldAddress);
  settings.PortNum = ReadNumber(layout::kValuePortNum, kFieldPort);
  settings.Logging = ReadNumber(layout::kValueLogging, kFieldLogging);
  // Both flags must be taken before the pin loop, because each ReadNumber overwrites
  // lastRegistryStatus_ and lastType_.
  loggingRefused_ = IsReadRefusal(lastRegistryStatus_);
  // A missing value does not count as a wrong kind: its read fails, and it shows up as an unread
  // bit instead.
  loggingWrongKind_ = lastRegistryStatus_.ok() && lastType_ != kRegDword;
  for (std::size_t i = 0; i < kPinPairCount; ++i) {
    settings.PinSwitch.*kPinPairs[i].field = ReadNumber(kPinPairs[i].valueName, PinField(i));
  }
  loaded_ = settings;
}

// Relies on the load before it for unread_, loggingRefused_ and loggingWrongKind_. Apart from the
// product version of the 0500 key, everything is written to the 0404 key of the 32-bit view.
WriteFailures RegistrationSession::RepairRegistration(DeviceSettings& settings) {
  WriteFailures failures;
  RegistrationWrites writes = WritesTo(kRegistration0404View32, failures);
  const auto text = [&](const char* name, const std::string& value) { writes.Text(name, value); };
  const auto number = [&](const char* name, std::uint32_t value) { writes.Number(name, value); };
  const std::string presentPath =
      ReadPresentPath(env_.profiles, env_.system, kRegistration0404View32.driverSettingsFile);
  text(layout::kValueConfigApplication, ConfigApplicationPath(presentPath));
  text(layout::kValueVendor, layout::kVendorText);

  const std::string library0404 = DriverLibraryPath(env_.system, kRegistration0404View32);
  const std::string library0500 = DriverLibraryPath(env_.system, kRegistration0500View32);
  text(layout::kValueFunctionLibrary, library0404);
  text(layout::kValueName, layout::kNameText);
  WriteChannelValues(writes);
  settings.ProtocolsSupported = ProtocolsSupportedText();
  number(layout::kValueTimeStampResolution, layout::kDefaultTimeStampResolution);
  text(layout::kValueApiVersion, kRegistration0404View32.apiVersionText);

  // A library without a readable version leaves each key its own API version
  // text, as a fresh registration does.
  text(layout::kValueProductVersion, ProductVersionText(env_.versions, library0404, kRegistration0404View32));
  WritesTo(kRegistration0500View32, failures)
      .Text(layout::kValueProductVersion, ProductVersionText(env_.versions, library0500, kRegistration0500View32));

  // A word that is missing or stored as another kind is restored: the
  // user's word from a registration that holds one, else the default 0. One
  // whose reading was refused is left as stored: writing the 0 it was shown
  // as would switch off a setting nobody saw.
  if (loggingWrongKind_ || ((unread_ & kFieldLogging) && !loggingRefused_)) {
    // A value of another type that still yields a number leaves the unread bit clear, which is why
    // its kind is tested separately. Kept() reads its settings now if nothing asked for them
    // before.
    settings.Logging = Kept().logging;
    number(layout::kValueLogging, settings.Logging);
  } else if (!(unread_ & kFieldLogging)) {
    number(layout::kValueLogging, settings.Logging);
  }
  // The installation directory is read afresh for the log folder: the
  // settings file may have changed meanwhile, and the log folder names the
  // directory as the file now gives it.
  const std::string presentPathAgain =
      ReadPresentPath(env_.profiles, env_.system, kRegistration0404View32.driverSettingsFile);
  text(layout::kValueLoggingDirectory, LoggingDirectoryPath(presentPathAgain));
  return failures;
}

RegistrationWrites RegistrationSession::WritesTo(const RegistrationVariant& variant, WriteFailures& failures) {
  // The map is keyed by address, so callers must pass the same variant objects that
  // RegistrationsInOrder lists. A variant without an entry gets kRegInvalidHandle as its status.
  const auto why = notObtained_.find(&variant);
  return RegistrationWrites(variant, keys_.*variant.slot, failures,
                            why != notObtained_.end() ? why->second : kRegInvalidHandle);
}

void RegistrationSession::Write(const RegistrationVariant& variant, const char* name, std::uint32_t value,
                                WriteFailures& failures) {
  WritesTo(variant, failures).Number(name, value);
}

void RegistrationSession::Write(const RegistrationVariant& variant, const char* name, const std::string& text,
                                WriteFailures& failures) {
  WritesTo(variant, failures).Text(name, text);
}

template <class Value>
void RegistrationSession::WriteToApi0404Keys(const char* name, const Value& value, WriteFailures& failures) {
  Write(kRegistration0404View32, name, value, failures);
  // The 64-bit view is a separate place only for a 32-bit process on 64-bit Windows; elsewhere the
  // first write is the whole job.
  if (env_.system.RunningUnderWow64()) Write(kRegistration0404View64, name, value, failures);
}

void RegistrationSession::WriteToAllKeys(const char* name, std::uint32_t value, WriteFailures& failures) {
  Write(kRegistration0404View32, name, value, failures);
  Write(kRegistration0500View32, name, value, failures);
  if (env_.system.RunningUnderWow64()) {
    Write(kRegistration0404View64, name, value, failures);
    Write(kRegistration0500View64, name, value, failures);
  }
}

WriteFailures RegistrationSession::StartUp(DeviceSettings& settings) {
  WriteFailures failures = ObtainRegistrations();
  LoadRegistration(settings);
  failures.Append(RepairRegistration(settings));
  // The repair may change stored values, so this second load brings settings, loaded_ and the
  // unread bits in line with the registry. ProtocolsSupported survives it, being set by the repair
  // alone.
  LoadRegistration(settings);
  return failures;
}

WriteFailures RegistrationSession::SaveSettings(DeviceSettings& settings) {
  WriteFailures failures;
  // Cut in the caller's settings as well and before the test below, so an address of 6000
  // characters is compared and written as its first 4999.
  settings.IPAddress.resize(std::min(settings.IPAddress.size(), kAddressMaxChars));

  if (Writable(kFieldAddress, settings.IPAddress, loaded_.IPAddress)) {
    WriteToApi0404Keys(layout::kValueIPAddress, settings.IPAddress, failures);
    WriteRp1210Entry(env_.profiles, settings::kSectionDeviceInformation, settings::kKeyIPAddress, settings.IPAddress,
                     failures);
  }
  if (Writable(kFieldPort, settings.PortNum, loaded_.PortNum)) {
    WriteToApi0404Keys(layout::kValuePortNum, settings.PortNum, failures);
  }
  if (Writable(kFieldLogging, settings.Logging, loaded_.Logging)) {
    WriteToAllKeys(layout::kValueLogging, settings.Logging, failures);
    // The file takes the word as two texts: 0x80000003 becomes level "2" (Trace over Error) and
    // mode "1" (append).
    WriteRp1210Entry(env_.profiles, settings::kSectionVendorInformation, settings::kKeyDebugLevel,
                     DebugLevelText(settings.Logging), failures);
    WriteRp1210Entry(env_.profiles, settings::kSectionVendorInformation, settings::kKeyDebugMode,
                     DebugModeText(settings.Logging), failures);
  }
  for (std::size_t i = 0; i < kPinPairCount; ++i) {
    const PinPair& pin = kPinPairs[i];
    const std::uint32_t value = settings.PinSwitch.*pin.field;
    // Each pair is tested with its own bit, so one unreadable pair does not decide for the others.
    if (Writable(PinField(i), value, loaded_.PinSwitch.*pin.field)) WriteToAllKeys(pin.valueName, value, failures);
  }
  return failures;
}

void RegistrationSession::CloseKeys() {
  // The last close decides what lastRegistryStatus_ holds afterwards: the result for Key0404.
  if (env_.system.RunningUnderWow64()) {
    lastRegistryStatus_ = keys_.Key0500View64.Close();
    lastRegistryStatus_ = keys_.Key0404View64.Close();
  }
  lastRegistryStatus_ = keys_.Key0500.Close();
  lastRegistryStatus_ = keys_.Key0404.Close();
}

}  // namespace vorn
