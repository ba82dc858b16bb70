#include "store/registration_maintenance.h"

#include <cstdio>

namespace vorn {

namespace {

struct NumberDefault {
  const char* name;
  std::uint32_t value;
};

// The pin pairs of a fresh registration, in the order they are written.
constexpr NumberDefault kPinDefaults[] = {
    {layout::kValuePins6And14, layout::kDefaultPins6And14},
    {layout::kValuePins3And11, layout::kDefaultPins3And11},
    {layout::kValuePins12And13, layout::kDefaultPins12And13},
    {layout::kValuePins1And9, layout::kDefaultPins1And9},
};

struct IdentityCheck {
  const char* valueName;
  const char* text;
};
constexpr IdentityCheck kNameCheck{layout::kValueName, layout::kNameText};
constexpr IdentityCheck kVendorCheck{layout::kValueVendor, layout::kVendorText};

// The finder tests "Name" first, the removal "Vendor" first; later values are
// read only when the earlier ones matched.
constexpr IdentityCheck kFinderOrder[] = {kNameCheck, kVendorCheck};
constexpr IdentityCheck kRemovalOrder[] = {kVendorCheck, kNameCheck};

// Whole texts, byte for byte, case-sensitive; an unreadable value does not match.
template <std::size_t N>
bool MatchesIdentity(const RegKey& key, const IdentityCheck (&order)[N]) {
  for (const IdentityCheck& check : order) {
    const std::optional<std::string> text = key.ReadText(check.valueName);
    if (!text || *text != check.text) return false;
  }
  return true;
}

// How often the removal looks for the deleted key again before it deletes the parent.
constexpr int kReopenAttempts = 100;

constexpr char kWritesPassOver[] = "each write is tried; one that fails leaves the others to do";

}  // namespace

bool IsOwnDeviceKey(const RegKey& key) { return MatchesIdentity(key, kFinderOrder); }

std::string ReadPresentPath(ProfileFiles& profiles, SystemInfo& system, const char* driverSettingsFile) {
  return profiles.ReadString(settings::kSectionDefaultDirectory, settings::kKeyPresentPath,
                             system.WindowsDirectory() + driverSettingsFile, settings::kPresentPathCapacity);
}

std::string ConfigApplicationPath(const std::string& presentPath) {
  return presentPath + layout::kConfigApplicationSuffix;
}

std::string LoggingDirectoryPath(const std::string& presentPath) {
  return presentPath + layout::kLoggingDirectorySuffix;
}

std::string DriverLibraryPath(SystemInfo& system, const RegistrationVariant& variant) {
  std::string directory;
  if (variant.view == RegView::Native64) {
    directory = system.SystemDirectory();
  } else {
    directory = system.RunningUnderWow64() ? system.SystemWow64Directory() : system.SystemDirectory();
  }
  return directory + variant.libraryFile;
}

std::string ChannelValueName(const char* format, int channel) {
  char name[32];
  std::snprintf(name, sizeof name, format, channel);
  return name;
}

void WriteTextPassingOver(const RegKey& key, const char* name, const std::string& text) {
  IgnoreResult(key.SetText(name, text), kWritesPassOver);
}

void WriteNumberPassingOver(const RegKey& key, const char* name, std::uint32_t value) {
  IgnoreResult(key.SetNumber(name, value), kWritesPassOver);
}

void WriteChannelValues(const RegKey& key) {
  for (int channel = 1; channel <= layout::kChannelCount; ++channel) {
    for (const char* format : layout::kChannelFormats) {
      WriteNumberPassingOver(key, ChannelValueName(format, channel).c_str(), layout::kChannelValue);
    }
  }
}

std::string ProductVersionText(FileVersions& versions, const std::string& library, const RegistrationVariant& variant) {
  std::string text = variant.apiVersionText;
  ReadProductVersion(versions, library, variant.view, text);
  return text;
}

void WriteFreshRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant, const RegKey& key) {
  const auto text = [&](const char* name, const std::string& value) { WriteTextPassingOver(key, name, value); };
  const auto number = [&](const char* name, std::uint32_t value) { WriteNumberPassingOver(key, name, value); };
  const bool api0404 = variant.api == ApiVersion::V0404;
  const std::string library = DriverLibraryPath(env.system, variant);

  text(layout::kValueFunctionLibrary, library);
  if (api0404) {
    text(layout::kValueIPAddress, layout::kDefaultIPAddress);
    // Only the program's own view seeds the RP1210 settings file.
    if (variant.view == RegView::Own32) {
      IgnoreResult(env.profiles.WriteString(settings::kSectionDeviceInformation, settings::kKeyIPAddress,
                                            layout::kDefaultIPAddress, settings::kRp1210File),
                   "the registration stands without the RP1210 file; OK writes it again");
    }
  }
  text(layout::kValueVendor, layout::kVendorText);
  text(layout::kValueName, layout::kNameText);
  if (api0404) {
    number(layout::kValuePortNum, layout::kDefaultPortNum);
    for (const layout::ProtocolCount& protocol : layout::kProtocolCounts) number(protocol.name, protocol.channels);
    WriteChannelValues(key);
    number(layout::kValueTimeStampResolution, layout::kDefaultTimeStampResolution);
  }
  text(layout::kValueApiVersion, variant.apiVersionText);
  text(layout::kValueProductVersion, ProductVersionText(env.versions, library, variant));
  number(layout::kValueLogging, layout::kDefaultLogging);

  const std::string presentPath = ReadPresentPath(env.profiles, env.system, variant.driverSettingsFile);
  text(layout::kValueConfigApplication, ConfigApplicationPath(presentPath));
  text(layout::kValueLoggingDirectory, LoggingDirectoryPath(presentPath));
  for (const NumberDefault& pin : kPinDefaults) number(pin.name, pin.value);
}

ObtainedRegistration FindOrCreateRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                              RegistrationKeys& keys) {
  RegKey& slot = keys.*variant.slot;
  const RegExpected<RegKey> parent = OpenLocalMachineKey(env.registry, variant.parentPath, variant.view);
  if (!parent.ok()) {
    // The create makes the missing parent as well.
    slot = CreateLocalMachineKey(env.registry, variant.devicePath, variant.view).value_or(RegKey());
  } else {
    for (std::uint32_t index = 0;; ++index) {
      const RegExpected<std::string> name = parent.value().SubKeyName(index);
      if (!name.ok()) {
        slot = parent.value().CreateSubKey(layout::kDeviceKeyName, variant.view).value_or(RegKey());
        break;
      }
      slot = parent.value().OpenSubKey(name.value(), variant.view).value_or(RegKey());
      // A key that cannot be opened ends the search with nothing created.
      if (!slot.IsOpen()) return {slot, false};
      if (IsOwnDeviceKey(slot)) return {slot, false};
    }
  }
  // A failed create leaves the slot empty; the writes then fail quietly.
  WriteFreshRegistration(env, variant, slot);
  return {slot, true};
}

void RemoveRegistration(Registry& registry, const RegistrationVariant& variant) {
  RegExpected<RegKey> parent = OpenLocalMachineKey(registry, variant.parentPath, variant.view);
  if (!parent.ok()) return;
  std::string name;
  for (std::uint32_t index = 0;; ++index) {
    RegExpected<std::string> next = parent.value().SubKeyName(index);
    if (!next.ok()) return;
    name = std::move(next.value());
    const RegExpected<RegKey> candidate = parent.value().OpenSubKey(name, variant.view);
    if (!candidate.ok()) return;
    if (MatchesIdentity(candidate.value(), kRemovalOrder)) break;
  }
  // Whether it went is told by looking for it again, below.
  IgnoreResult(parent.value().DeleteSubKey(name), "a key with sub-keys stays; the look below sees it");
  // The key is gone only when it had no sub-keys of its own; while it can still
  // be opened the parent stays.
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    if (parent.value().OpenSubKey(name, variant.view).ok()) return;
  }
  IgnoreResult(parent.value().Close(), "the parent is deleted next; a failed close changes nothing");
  // Deleted only when empty: other vendors' keys keep it.
  IgnoreResult(registry.DeleteKeyByPath(variant.parentPath, variant.view), "other vendors' keys keep the parent");
}

void RemoveAllRegistrations(Registry& registry, SystemInfo& system) {
  ForEachRegistration(system, [&](const RegistrationVariant& variant) { RemoveRegistration(registry, variant); });
}

}  // namespace vorn
