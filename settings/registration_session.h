#pragma once
// The main dialog's registry and settings-file work: obtaining the
// registration keys, loading what the dialog shows, repairing the fixed values
// at every start, saving on OK and closing the keys on Cancel. The dialog class
// only moves values between this and its controls. Portable: it reaches the
// system through RegistrationEnvironment.

#include <map>
#include <optional>
#include <string>

#include "settings/device_settings.h"
#include "store/kept_settings.h"
#include "store/registration_environment.h"
#include "store/registration_variant.h"
#include "store/write_failures.h"

namespace vorn {

// Texts the dialog shows in place of stored values.
inline constexpr char kApiVersionsText[] = "04.04, 05.00";
inline constexpr char kRp1210VersionText[] = "RP1210-C";

// "DebugLevel" of ZIVORN.ini: "4" for Data, else "2" for Trace, else "1" for
// Error (or bit 3), else the whole word in unsigned decimal.
std::string DebugLevelText(LoggingFlags flags);
// "DebugMode" of ZIVORN.ini: "1" when logs are appended, else "0".
std::string DebugModeText(LoggingFlags flags);
// The supported-protocols text: the protocol counts, then the sixteen channels.
std::string ProtocolsSupportedText();

class RegistrationSession {
 public:
  explicit RegistrationSession(RegistrationEnvironment& env) : env_(env) {}

  // Finds or creates the registrations in their fixed order: the two of the
  // own view, then, when the WOW64 probe (asked once, here) says so, the two of
  // the 64-bit view. Sets FreshRegistration when any was written afresh.
  // Lists what could not be opened, created or written.
  [[nodiscard]] WriteFailures ObtainRegistrations();

  // Loads what the dialog shows from Key0404. A value that cannot be read as
  // its kind gives its field empty text or 0, and is remembered as unread for
  // the save. ProtocolsSupported and SwcanPin1 are left as they are.
  void LoadRegistration(DeviceSettings& settings);

  // Rewrites the fixed values of Key0404 (and "ProductVersion" of Key0500),
  // writes "Logging" back as loaded when it could be read, and composes
  // ProtocolsSupported. The
  // 64-bit-view keys are not touched. Each write is tried; those that fail
  // are listed.
  [[nodiscard]] WriteFailures RepairRegistration(DeviceSettings& settings);

  // The dialog's start-up where no dialog shows it (vornctl set): obtain,
  // load, repair and load again. Lists what the obtaining and the repair
  // could not write.
  [[nodiscard]] WriteFailures StartUp(DeviceSettings& settings);

  // The save on OK: writes the address (cut to a registry text's length),
  // port, logging word and pin channels of `settings` into the keys and
  // ZIVORN.ini in their fixed order. A field whose value could not be read at
  // the last load, and which still holds what was shown for it, is not written
  // anywhere: the working keys keep their values rather than take an empty
  // text or 0 the user never saw stored. What the user typed or chose is
  // written whatever the load could read: it is what the user asked for.
  // Each write is tried; those that fail are listed.
  [[nodiscard]] WriteFailures SaveSettings(DeviceSettings& settings);

  // Cancel: closes the keys, the 64-bit-view ones first, in reverse order.
  void CloseKeys();

  RegistrationKeys& Keys() { return keys_; }
  // Whether any registration was written afresh at this start.
  bool FreshRegistration() const { return freshRegistration_; }
  // The outcome of the last registry read of the load, or close of Cancel.
  // The writes report through their failure lists.
  RegResult LastRegistryStatus() const { return lastRegistryStatus_; }

 private:
  // The user's settings from the registrations that exist (read once).
  const KeptSettings& Kept();
  std::string ReadText(const char* name, std::uint32_t field = 0);
  std::uint32_t ReadNumber(const char* name, std::uint32_t field = 0);
  // Writes `value` into Key0404, then, on 64-bit Windows, Key0404View64.
  template <class Value>
  void WriteToApi0404Keys(const char* name, const Value& value, WriteFailures& failures);
  // Writes `value` into Key0404, Key0500, then, on 64-bit Windows, the two
  // 64-bit-view keys.
  void WriteToAllKeys(const char* name, std::uint32_t value, WriteFailures& failures);
  // The writes into the variant's slot of the keys.
  RegistrationWrites WritesTo(const RegistrationVariant& variant, WriteFailures& failures);
  // One value into the variant's slot of the keys.
  void Write(const RegistrationVariant& variant, const char* name, std::uint32_t value, WriteFailures& failures);
  void Write(const RegistrationVariant& variant, const char* name, const std::string& text, WriteFailures& failures);

  // Whether a field may be written: it was read at the last load, or the
  // user has changed it since.
  template <class Value>
  bool Writable(std::uint32_t field, const Value& current, const Value& shown) const {
    return !(unread_ & field) || current != shown;
  }

  RegistrationEnvironment& env_;
  RegistrationKeys keys_;
  // The saved fields as the last load gave them, and which of them it could not read.
  DeviceSettings loaded_;
  std::uint32_t unread_ = 0;
  // Why each registration whose key could not be obtained has none, for the
  // failures of the writes that then cannot reach it.
  std::map<const RegistrationVariant*, RegResult> notObtained_;
  bool freshRegistration_ = false;
  // The WOW64 probe's answer at the obtaining.
  bool view64_ = false;
  // The user's settings as the registrations held them when the first
  // registration had to be created or "Logging" restored; read once.
  std::optional<KeptSettings> kept_;
  // How "Logging" of Key0404 could not be read at the last load: refused,
  // or stored as another kind than a number.
  bool loggingRefused_ = false;
  bool loggingWrongKind_ = false;
  std::uint32_t lastType_ = 0;
  RegResult lastRegistryStatus_ = kRegSuccess;
};

}  // namespace vorn
