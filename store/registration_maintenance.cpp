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
  failures.Add(WriteFailure{&variant, {}, {}, result});
  return failures;
}

// The search below an open parent for the own device key: each sub-key in
// enumeration order is opened for reading and looked at (other vendors' keys
// are only compared), until one is ours or one cannot be opened (ours may lie
// behind it).
struct OwnKeySearch {
  // Ours when found; else the last key looked at, held open until the search's
  // user is done with the parent, or no key.
  RegKey key;
  std::string keyName;
  bool found = false;
  // The sub-key that could not be opened, and why.
  std::optional<std::string> refusedKey;
  RegResult refused;
};

OwnKeySearch SearchOwnKey(const RegKey& parent, RegView view) {
  OwnKeySearch search;
  const RegResult walked = parent.EnumSubKeys([&](const std::string& name) {
    RegExpected<RegKey> opened = parent.OpenSubKey(name, view, KeyAccess::Read);
    if (!opened.ok()) {
      search.refusedKey = name;
      search.refused = opened.result();
      return SubKeyStep::Stop;
    }
    search.key = std::move(opened).value();
    search.keyName = name;
    search.found = IsOwnDeviceKey(search.key);
    return search.found ? SubKeyStep::Stop : SubKeyStep::Next;
  });
  IgnoreResult(walked, "an enumeration that ends, however it ends, leaves ours unfound: the finder creates it");
  return search;
}

}  // namespace

bool IsOwnDeviceKey(const RegKey& key) { return MatchesIdentity(key, kFinderOrder); }

std::string ReadPresentPath(ProfileFiles& profiles, SystemInfo& system, const char* driverSettingsFile) {
  return profiles.ReadString(settings::kSectionDefaultDirectory, settings::kKeyPresentPath,
                             system.WindowsDirectory() + driverSettingsFile, settings::kPresentPathCapacity);
}

std::optional<std::string> ReadRp1210Address(ProfileFiles& profiles, SystemInfo& system) {
  std::string text = profiles.ReadString(settings::kSectionDeviceInformation, settings::kKeyIPAddress,
                                         settings::Rp1210FilePath(system), kRegTextCapacity);
  if (text.empty()) return std::nullopt;
  return text;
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

std::vector<std::string> ChannelValueNames() {
  std::vector<std::string> names;
  for (int channel = 1; channel <= layout::kChannelCount; ++channel) {
    for (const char* format : layout::kChannelFormats) names.push_back(ChannelValueName(format, channel));
  }
  return names;
}

void WriteChannelValues(RegistrationWrites& writes) {
  for (const std::string& name : ChannelValueNames()) writes.Number(name.c_str(), layout::kChannelValue);
}

void WriteRp1210Entry(ProfileFiles& profiles, const char* section, const char* key, const std::string& text,
                      WriteFailures& failures) {
  const RegResult written = profiles.WriteString(section, key, text, settings::kRp1210File);
  if (!written.ok()) {
    failures.Add(WriteFailure{nullptr, settings::kRp1210File, "[" + std::string(section) + "] " + key, written});
  }
}

std::string ProductVersionText(FileVersions& versions, const std::string& library, const RegistrationVariant& variant) {
  std::string text = variant.apiVersionText;
  ReadProductVersion(versions, library, variant.view, text);
  return text;
}

std::vector<FreshValue> FreshRegistrationValues(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                                const KeptSettings& kept) {
  std::vector<FreshValue> values;
  const auto text = [&](std::string name, std::string value) { values.push_back({std::move(name), true, value}); };
  const auto number = [&](std::string name, std::uint32_t value) {
    values.push_back({std::move(name), false, {}, value});
  };
  const auto chosen = [&](std::string name, std::uint32_t value) {
    values.push_back({std::move(name), false, {}, value, true});
  };
  const bool api0404 = variant.api == ApiVersion::V0404;
  const std::string library = DriverLibraryPath(env.system, variant);

  text(layout::kValueFunctionLibrary, library);
  if (api0404) text(layout::kValueIPAddress, kept.address);
  text(layout::kValueVendor, layout::kVendorText);
  text(layout::kValueName, layout::kNameText);
  if (api0404) {
    chosen(layout::kValuePortNum, kept.port);
    for (const layout::ProtocolCount& protocol : layout::kProtocolCounts) number(protocol.name, protocol.channels);
    for (std::string& name : ChannelValueNames()) number(std::move(name), layout::kChannelValue);
    number(layout::kValueTimeStampResolution, layout::kDefaultTimeStampResolution);
  }
  text(layout::kValueApiVersion, variant.apiVersionText);
  text(layout::kValueProductVersion, ProductVersionText(env.versions, library, variant));
  chosen(layout::kValueLogging, kept.logging);

  const std::string presentPath = ReadPresentPath(env.profiles, env.system, variant.driverSettingsFile);
  text(layout::kValueConfigApplication, ConfigApplicationPath(presentPath));
  text(layout::kValueLoggingDirectory, LoggingDirectoryPath(presentPath));
  for (std::size_t i = 0; i < layout::kPinValueCount; ++i) chosen(layout::kPinValues[i].name, kept.pins[i]);
  return values;
}

void WriteFreshValue(RegistrationWrites& writes, const FreshValue& value) {
  if (value.text) {
    writes.Text(value.name.c_str(), value.textValue);
  } else {
    writes.Number(value.name.c_str(), value.number);
  }
}

WriteFailures WriteFreshRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                     const RegKey& key, const KeptSettings& kept) {
  WriteFailures failures;
  RegistrationWrites writes(variant, key, failures);
  for (const FreshValue& value : FreshRegistrationValues(env, variant, kept)) {
    WriteFreshValue(writes, value);
    // Only the program's own view seeds the RP1210 settings file, and only on
    // a first install: beside surviving registrations it holds the user's.
    if (value.name == layout::kValueIPAddress && variant.view == RegView::Own32 && kept.firstInstall) {
      WriteRp1210Entry(env.profiles, settings::kSectionDeviceInformation, settings::kKeyIPAddress, kept.address,
                       failures);
    }
  }
  return failures;
}

ObtainedRegistration FindOrCreateRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                              RegistrationKeys& keys, const KeptSettingsSource& kept) {
  RegKey& slot = keys.*variant.slot;
  // The parent is only read while looking; it is opened for writing only
  // when the key must be created below it.
  const RegExpected<RegKey> parent =
      OpenLocalMachineKey(env.registry, variant.parentPath, variant.view, KeyAccess::Read);
  RegExpected<RegKey> created = kRegFileNotFound;
  // What the new registration will hold is read before it is created.
  const auto values = [&]() -> const KeptSettings& { return kept ? kept() : FirstInstallSettings(); };
  const KeptSettings* fresh = nullptr;
  if (!parent.ok()) {
    fresh = &values();
    // The create makes the missing parent as well.
    created = CreateLocalMachineKey(env.registry, variant.devicePath, variant.view);
  } else {
    OwnKeySearch search = SearchOwnKey(parent.value(), variant.view);
    slot = std::move(search.key);
    if (search.found) {
      // Ours, found by reading, is the one key opened for writing.
      RegExpected<RegKey> own = parent.value().OpenSubKey(search.keyName, variant.view, KeyAccess::Write);
      const RegResult opened = own.result();
      slot = std::move(own).value_or(RegKey());
      return {slot, false, opened.ok() ? WriteFailures() : KeyFailure(variant, opened)};
    }
    // A key that cannot be opened ends the search with nothing created.
    if (search.refusedKey) {
      slot = RegKey();
      return {slot, false, KeyFailure(variant, search.refused)};
    }
    fresh = &values();
    const RegExpected<RegKey> holder =
        OpenLocalMachineKey(env.registry, variant.parentPath, variant.view, KeyAccess::Write);
    created = holder.ok() ? holder.value().CreateSubKey(layout::kDeviceKeyName, variant.view)
                          : RegExpected<RegKey>(holder.result());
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

std::optional<RegistrationObstacle> FindRegistrationObstacle(Registry& registry, const RegistrationVariant& variant) {
  using Kind = RegistrationObstacle::Kind;
  const RegExpected<RegKey> parent = OpenLocalMachineKey(registry, variant.parentPath, variant.view, KeyAccess::Read);
  if (parent.result() == kRegFileNotFound) {
    // Created with its parent: the nearest key that exists takes the new keys.
    std::string path = variant.parentPath;
    for (;;) {
      const std::size_t cut = path.find_last_of('\\');
      if (cut == std::string::npos) return std::nullopt;
      path.resize(cut);
      const RegExpected<RegKey> ancestor = OpenLocalMachineKey(registry, path, variant.view);
      if (ancestor.ok()) return std::nullopt;
      if (ancestor.result() != kRegFileNotFound)
        return RegistrationObstacle{Kind::CannotCreate, path, ancestor.result()};
    }
  }
  if (!parent.ok()) return RegistrationObstacle{Kind::CannotReach, variant.parentPath, parent.result()};
  const OwnKeySearch search = SearchOwnKey(parent.value(), variant.view);
  if (search.refusedKey) {
    return RegistrationObstacle{Kind::SearchStops, std::string(variant.parentPath) + "\\" + *search.refusedKey,
                                search.refused};
  }
  // Ours is opened for writing; when it is not there, the parent takes it.
  const std::string writtenPath =
      search.found ? std::string(variant.parentPath) + "\\" + search.keyName : std::string(variant.parentPath);
  const RegExpected<RegKey> written = OpenLocalMachineKey(registry, writtenPath, variant.view);
  if (written.ok()) return std::nullopt;
  return RegistrationObstacle{search.found ? Kind::CannotWrite : Kind::CannotCreate, writtenPath, written.result()};
}

WriteFailures RemoveRegistration(Registry& registry, const RegistrationVariant& variant) {
  RegExpected<RegKey> parent = OpenLocalMachineKey(registry, variant.parentPath, variant.view);
  if (!parent.ok()) return parent.result() == kRegFileNotFound ? WriteFailures() : KeyFailure(variant, parent.result());
  std::string name;
  RegResult refused = kRegSuccess;
  const RegResult walked = parent.value().EnumSubKeys([&](const std::string& candidateName) {
    const RegExpected<RegKey> candidate = parent.value().OpenSubKey(candidateName, variant.view);
    refused = candidate.result();
    name = candidateName;
    // Ours may lie behind a key that cannot be looked at.
    if (!candidate.ok() || MatchesIdentity(candidate.value(), kRemovalOrder)) return SubKeyStep::Stop;
    return SubKeyStep::Next;
  });
  if (!walked.ok()) return walked == kRegNoMoreItems ? WriteFailures() : KeyFailure(variant, walked);
  if (!refused.ok()) return KeyFailure(variant, refused);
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
