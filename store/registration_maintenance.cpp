#include "store/registration_maintenance.h"

#include <cstdio>

namespace vorn {

namespace {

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

// The registration listed as its key, with `result`.
WriteFailures KeyFailure(const RegistrationVariant& variant, RegResult result) {
  WriteFailures failures;
  failures.Add(WriteFailure{&variant, {}, {}, result.code()});
  return failures;
}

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

void WriteChannelValues(RegistrationWrites& writes) {
  for (int channel = 1; channel <= layout::kChannelCount; ++channel) {
    for (const char* format : layout::kChannelFormats) {
      writes.Number(ChannelValueName(format, channel).c_str(), layout::kChannelValue);
    }
  }
}

void WriteRp1210Entry(ProfileFiles& profiles, const char* section, const char* key, const std::string& text,
                      WriteFailures& failures) {
  const RegResult written = profiles.WriteString(section, key, text, settings::kRp1210File);
  if (!written.ok()) {
    failures.Add(WriteFailure{nullptr, settings::kRp1210File, "[" + std::string(section) + "] " + key, written.code()});
  }
}

std::string ProductVersionText(FileVersions& versions, const std::string& library, const RegistrationVariant& variant) {
  std::string text = variant.apiVersionText;
  ReadProductVersion(versions, library, variant.view, text);
  return text;
}

WriteFailures WriteFreshRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                     const RegKey& key, const KeptSettings& kept) {
  WriteFailures failures;
  RegistrationWrites writes(variant, key, failures);
  const auto text = [&](const char* name, const std::string& value) { writes.Text(name, value); };
  const auto number = [&](const char* name, std::uint32_t value) { writes.Number(name, value); };
  const bool api0404 = variant.api == ApiVersion::V0404;
  const std::string library = DriverLibraryPath(env.system, variant);

  text(layout::kValueFunctionLibrary, library);
  if (api0404) {
    text(layout::kValueIPAddress, kept.address);
    // Only the program's own view seeds the RP1210 settings file, and only on
    // a first install: beside surviving registrations it holds the user's.
    if (variant.view == RegView::Own32 && kept.firstInstall) {
      WriteRp1210Entry(env.profiles, settings::kSectionDeviceInformation, settings::kKeyIPAddress, kept.address,
                       failures);
    }
  }
  text(layout::kValueVendor, layout::kVendorText);
  text(layout::kValueName, layout::kNameText);
  if (api0404) {
    number(layout::kValuePortNum, kept.port);
    for (const layout::ProtocolCount& protocol : layout::kProtocolCounts) number(protocol.name, protocol.channels);
    WriteChannelValues(writes);
    number(layout::kValueTimeStampResolution, layout::kDefaultTimeStampResolution);
  }
  text(layout::kValueApiVersion, variant.apiVersionText);
  text(layout::kValueProductVersion, ProductVersionText(env.versions, library, variant));
  number(layout::kValueLogging, kept.logging);

  const std::string presentPath = ReadPresentPath(env.profiles, env.system, variant.driverSettingsFile);
  text(layout::kValueConfigApplication, ConfigApplicationPath(presentPath));
  text(layout::kValueLoggingDirectory, LoggingDirectoryPath(presentPath));
  for (std::size_t i = 0; i < kKeptPinValues.size(); ++i) number(kKeptPinValues[i], kept.pins[i]);
  return failures;
}

ObtainedRegistration FindOrCreateRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                              RegistrationKeys& keys, const KeptSettingsSource& kept) {
  RegKey& slot = keys.*variant.slot;
  const RegExpected<RegKey> parent = OpenLocalMachineKey(env.registry, variant.parentPath, variant.view);
  RegExpected<RegKey> created = kRegFileNotFound;
  // What the new registration will hold is read before it is created.
  const auto values = [&]() -> const KeptSettings& { return kept ? kept() : FirstInstallSettings(); };
  const KeptSettings* fresh = nullptr;
  if (!parent.ok()) {
    fresh = &values();
    // The create makes the missing parent as well.
    created = CreateLocalMachineKey(env.registry, variant.devicePath, variant.view);
  } else {
    for (std::uint32_t index = 0;; ++index) {
      const RegExpected<std::string> name = parent.value().SubKeyName(index);
      if (!name.ok()) {
        fresh = &values();
        created = parent.value().CreateSubKey(layout::kDeviceKeyName, variant.view);
        break;
      }
      RegExpected<RegKey> opened = parent.value().OpenSubKey(name.value(), variant.view);
      // A key that cannot be opened ends the search with nothing created.
      if (!opened.ok()) {
        slot = RegKey();
        return {slot, false, KeyFailure(variant, opened.result())};
      }
      slot = std::move(opened).value();
      if (IsOwnDeviceKey(slot)) return {slot, false, {}};
    }
  }
  const RegResult creation = created.result();
  slot = std::move(created).value_or(RegKey());
  // A failed create leaves the slot empty and is listed; the fresh
  // registration still runs (its writes fail at once, and ZIVORN.ini gets its
  // seed).
  ObtainedRegistration obtained{slot, true, creation.ok() ? WriteFailures() : KeyFailure(variant, creation)};
  obtained.failures.Append(WriteFreshRegistration(env, variant, slot, *fresh));
  return obtained;
}

WriteFailures RemoveRegistration(Registry& registry, const RegistrationVariant& variant) {
  RegExpected<RegKey> parent = OpenLocalMachineKey(registry, variant.parentPath, variant.view);
  if (!parent.ok()) return parent.result() == kRegFileNotFound ? WriteFailures() : KeyFailure(variant, parent.result());
  std::string name;
  for (std::uint32_t index = 0;; ++index) {
    RegExpected<std::string> next = parent.value().SubKeyName(index);
    if (!next.ok()) return next.result() == kRegNoMoreItems ? WriteFailures() : KeyFailure(variant, next.result());
    name = std::move(next).value();
    const RegExpected<RegKey> candidate = parent.value().OpenSubKey(name, variant.view);
    // Ours may lie behind a key that cannot be looked at.
    if (!candidate.ok()) return KeyFailure(variant, candidate.result());
    if (MatchesIdentity(candidate.value(), kRemovalOrder)) break;
  }
  // Whether it went is told by looking for it again, below.
  const RegResult deletion = parent.value().DeleteSubKey(name);
  // The key is gone only when it had no sub-keys of its own; while it can still
  // be opened the parent stays.
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    if (parent.value().OpenSubKey(name, variant.view).ok()) {
      return KeyFailure(variant, deletion.ok() ? kRegAccessDenied : deletion);
    }
  }
  IgnoreResult(parent.value().Close(), "the parent is deleted next; a failed close changes nothing");
  // Deleted only when empty: other vendors' keys keep it.
  IgnoreResult(registry.DeleteKeyByPath(variant.parentPath, variant.view), "other vendors' keys keep the parent");
  return {};
}

WriteFailures RemoveAllRegistrations(Registry& registry, SystemInfo& system) {
  WriteFailures failures;
  ForEachRegistration(
      system, [&](const RegistrationVariant& variant) { failures.Append(RemoveRegistration(registry, variant)); });
  return failures;
}

}  // namespace vorn
