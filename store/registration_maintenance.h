#pragma once
// Finding or creating the system's own device key, writing a fresh
// registration into a new key, and removing registrations.

#include <optional>
#include <string>

#include "store/kept_settings.h"
#include "store/registration_environment.h"
#include "store/registration_variant.h"
#include "store/write_failures.h"

namespace vorn {

// One registration as FindOrCreateRegistration leaves it: its key (the
// variant's slot of the keys, which holds no key after a failure), whether
// it was written afresh, and what could not be opened, created or written.
struct [[nodiscard]] ObtainedRegistration {
  RegKey& key;
  bool created;
  WriteFailures failures;
};

// Looks for the system's own device key below the variant's parent key (by its
// "Name" and "Vendor" values), reading the parent and other vendors' keys, and
// opens ours for writing into the variant's slot of `keys`; when there is none,
// creates "Zandor Instruments - VORN" (and the parent when missing) and fills
// it with WriteFreshRegistration. A sub-key that cannot be opened for reading
// ends the search: nothing is created, the slot holds no key, and the
// registration is listed as a failure with that sub-key's code; so is our own
// key refusing writing.
// The user's settings of a fresh registration come from `kept`, asked only
// when one is created; without it, a first install's defaults.
ObtainedRegistration FindOrCreateRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                              RegistrationKeys& keys, const KeptSettingsSource& kept = nullptr);

// Why the finder could not reach, or create, a registration with write
// access; what a session would run into, found before it writes anything.
struct RegistrationObstacle {
  enum class Kind {
    CannotCreate,  // the nearest key that exists refuses the keys to be created below it
    CannotReach,   // the parent exists but refuses reading
    SearchStops,   // a sub-key ahead of ours refuses reading: the search ends there
    CannotWrite,   // ours refuses writing
  };
  Kind kind;
  std::string keyPath;  // below HKEY_LOCAL_MACHINE, in the variant's view
  RegResult result;
};

// What would stop FindOrCreateRegistration from reaching or creating the
// variant's registration: the same search, opening what it opens, and in place
// of the creation, the nearest existing key the new keys would go below.
// Nothing is created or written.
std::optional<RegistrationObstacle> FindRegistrationObstacle(Registry& registry, const RegistrationVariant& variant);

// One value of a fresh registration: text or a number. `usersChoice`: a
// number the user chose (port, logging, pins), which a repair leaves as it is
// when it is stored as a number.
struct FreshValue {
  std::string name;
  bool text = false;
  std::string textValue;
  std::uint32_t number = 0;
  bool usersChoice = false;
};

// The full set of values of a fresh registration of `variant`, in the order
// they are written: the user's settings from `kept` (address and port in API
// 04.04, logging and pins in every registration), the rest fixed.
std::vector<FreshValue> FreshRegistrationValues(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                                const KeptSettings& kept);

// Writes one of those values as its kind.
void WriteFreshValue(RegistrationWrites& writes, const FreshValue& value);

// Writes the full set of values of a fresh registration into `key`: the
// user's settings from `kept` (address and port in API 04.04, logging and
// pins in every registration), the rest fixed. On a first install it seeds
// ZIVORN.ini's address for API 04.04 in the program's own view. Each write is
// tried; those that fail are listed.
[[nodiscard]] WriteFailures WriteFreshRegistration(RegistrationEnvironment& env, const RegistrationVariant& variant,
                                                   const RegKey& key,
                                                   const KeptSettings& kept = FirstInstallSettings());

// Whether an open key is the system's own device key: its "Name" and then its
// "Vendor" hold the identity texts, byte for byte.
bool IsOwnDeviceKey(const RegKey& key);

// Deletes the first recognised device key below the variant's parent, then the
// parent when it has become empty. A failure ends the call. Listed: a sub-key
// that could not be looked at (ours may lie behind it), and a device key that
// is still there after its deletion. A missing parent or device key is no
// failure: there is nothing to remove; nor is a parent that other vendors'
// keys keep.
[[nodiscard]] WriteFailures RemoveRegistration(Registry& registry, const RegistrationVariant& variant);

// The installer's removal pass: the two registrations of the program's own
// view, then, when the WOW64 probe (asked once, after them) says 64-bit
// Windows, the two of the 64-bit view.
[[nodiscard]] WriteFailures RemoveAllRegistrations(Registry& registry, SystemInfo& system);

// The installation directory from the variant's driver settings file (at most
// 255 characters; "" when the file or key is missing).
std::string ReadPresentPath(ProfileFiles& profiles, SystemInfo& system, const char* driverSettingsFile);

// ZIVORN.ini's address, read into as much room as a registry text has;
// nothing when the file or the entry is missing (the profile functions give
// the same empty text for both, and for an empty entry).
std::optional<std::string> ReadRp1210Address(ProfileFiles& profiles, SystemInfo& system);

// Pieces shared by the fresh registration and the main dialog's repair.

// The driver library of a registration: the 64-bit view's in the system
// directory; the own view's in the 32-bit system directory under WOW64, else in
// the system directory; followed by the variant's library file name.
std::string DriverLibraryPath(SystemInfo& system, const RegistrationVariant& variant);
// "ConfigApplication" and "LoggingDirectory" from the installation directory,
// composed uncut whatever its length.
std::string ConfigApplicationPath(const std::string& presentPath);
std::string LoggingDirectoryPath(const std::string& presentPath);
// The sixteen channel values' names in the order they are written: channel by
// channel, the formats in layout order.
std::vector<std::string> ChannelValueNames();
// The sixteen channel values, in that order, each 1.
void WriteChannelValues(RegistrationWrites& writes);
// One entry of ZIVORN.ini; a failure is listed.
void WriteRp1210Entry(ProfileFiles& profiles, const char* section, const char* key, const std::string& text,
                      WriteFailures& failures);
// A channel value name: one of layout::kChannelFormats with its channel number.
std::string ChannelValueName(const char* format, int channel);
// "ProductVersion" of a registration: the library's product version, or the
// variant's own API version text when the library yields none.
std::string ProductVersionText(FileVersions& versions, const std::string& library, const RegistrationVariant& variant);

// Runs `operation` over the registrations in their fixed order: the two of
// the program's own view, then, when the WOW64 probe (asked once, after
// them) says 64-bit Windows, the two of the 64-bit view.
template <class Operation>
void ForEachRegistration(SystemInfo& system, Operation operation) {
  for (const RegistrationVariant* variant : kOwnViewRegistrations) operation(*variant);
  if (system.RunningUnderWow64()) {
    for (const RegistrationVariant* variant : kView64Registrations) operation(*variant);
  }
}

}  // namespace vorn
