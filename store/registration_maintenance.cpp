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
bool IsOwnDeviceKey(const RegKey& key, const IdentityCheck (&order)[N]) {
  for (const IdentityCheck& check : order) {
    const std::optional<std::string> text = key.ReadText(check.valueName);
    if (!text || *text != check.text) return false;
  }
  return true;
}

// How often the removal looks for the deleted key again before it deletes the parent.
constexpr int kReopenAttempts = 100;

}  // namespace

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

void WriteChannelValues(const RegKey& key) {
  for (int channel = 1; channel <= layout::kChannelCount; ++channel) {
    for (const char* format : layout::kChannelFormats) {
      key.SetNumber(ChannelValueName(format, channel), layout::kChannelValue);
    }
  }
}

std::string ProductVersionText(FileVersions& versions, const std::string& library,
                               const RegistrationVariant& variant) {
  std::string text = variant.apiVersionText;
  ReadProductVersion(versions, library, variant.view, text);
  return text;
}

void WriteFreshRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant, const RegKey& key,
                            int& freshRegistration) {
  const bool api0404 = variant.api == ApiVersion::V0404;
  const std::string library = DriverLibraryPath(env.system, variant);

  key.SetText(layout::kValueFunctionLibrary, library);
  if (api0404) {
    key.SetText(layout::kValueIPAddress, layout::kDefaultIPAddress);
    // Only the program's own view seeds the RP1210 settings file.
    if (variant.view == RegView::Own32) {
      env.profiles.WriteString(settings::kSectionDeviceInformation, settings::kKeyIPAddress,
                               layout::kDefaultIPAddress, settings::kRp1210File);
    }
  }
  key.SetText(layout::kValueVendor, layout::kVendorText);
  key.SetText(layout::kValueName, layout::kNameText);
  if (api0404) {
    key.SetNumber(layout::kValuePortNum, layout::kDefaultPortNum);
    for (const layout::ProtocolCount& protocol : layout::kProtocolCounts) {
      key.SetNumber(protocol.name, protocol.channels);
    }
    WriteChannelValues(key);
    key.SetNumber(layout::kValueTimeStampResolution, layout::kDefaultTimeStampResolution);
  }
  key.SetText(layout::kValueApiVersion, variant.apiVersionText);
  key.SetText(layout::kValueProductVersion, ProductVersionText(env.versions, library, variant));
  key.SetNumber(layout::kValueLogging, layout::kDefaultLogging);

  const std::string presentPath = ReadPresentPath(env.profiles, env.system, variant.driverSettingsFile);
  key.SetText(layout::kValueConfigApplication, ConfigApplicationPath(presentPath));
  key.SetText(layout::kValueLoggingDirectory, LoggingDirectoryPath(presentPath));
  for (const NumberDefault& pin : kPinDefaults) key.SetNumber(pin.name, pin.value);
  freshRegistration = 1;
}

RegKey& FindOrCreateRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                 RegistrationKeys& keys, int& freshRegistration) {
  RegKey& slot = keys.*variant.slot;
  RegKey parent;
  if (OpenLocalMachineKey(env.registry, variant.parentPath, variant.view, &parent) != kRegSuccess) {
    // The create makes the missing parent as well.
    CreateLocalMachineKey(env.registry, variant.devicePath, variant.view, &slot);
  } else {
    std::string name;
    for (std::uint32_t index = 0;; ++index) {
      if (parent.SubKeyName(index, &name) != kRegSuccess) {
        parent.CreateSubKey(layout::kDeviceKeyName, variant.view, &slot);
        break;
      }
      // A key that cannot be opened ends the search with nothing created.
      if (parent.OpenSubKey(name, variant.view, &slot) != kRegSuccess) return slot;
      if (IsOwnDeviceKey(slot, kFinderOrder)) return slot;
    }
  }
  // A failed create leaves the slot empty; the writes then fail quietly.
  WriteFreshRegistration(env, variant, slot, freshRegistration);
  return slot;
}

void RemoveRegistration(Registry& registry, const RegistrationVariant& variant) {
  RegKey parent;
  if (OpenLocalMachineKey(registry, variant.parentPath, variant.view, &parent) != kRegSuccess) return;
  std::string name;
  for (std::uint32_t index = 0;; ++index) {
    if (parent.SubKeyName(index, &name) != kRegSuccess) return;
    RegKey candidate;
    if (parent.OpenSubKey(name, variant.view, &candidate) != kRegSuccess) return;
    if (IsOwnDeviceKey(candidate, kRemovalOrder)) break;
  }
  parent.DeleteSubKey(name);
  // The key is gone only when it had no sub-keys of its own; while it can still
  // be opened the parent stays.
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    RegKey again;
    if (parent.OpenSubKey(name, variant.view, &again) == kRegSuccess) return;
  }
  parent.Close();
  // Deleted only when empty: other vendors' keys keep it.
  registry.DeleteKeyByPath(variant.parentPath, variant.view);
}

void RemoveAllRegistrations(Registry& registry, SystemInfo& system) {
  ForEachRegistration(system, [&](const RegistrationVariant& variant) { RemoveRegistration(registry, variant); });
}

}  // namespace vorn
