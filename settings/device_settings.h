#pragma once
// The values the main dialog shows, edits and saves, and the two settings
// words its settings dialogs edit. Portable: no window code here.

#include <cstdint>
#include <string>

namespace vorn {

// Which driver log records are written, and how (stored as "Logging").
using LoggingFlags = std::uint32_t;
inline constexpr LoggingFlags LogError = 1u << 0;
inline constexpr LoggingFlags LogTrace = 1u << 1;
inline constexpr LoggingFlags LogData = 1u << 2;
// No control of its own; a stored bit 3 counts as the Error level in the RP1210 file.
inline constexpr LoggingFlags LogErrorLegacy = 1u << 3;
// Set: append to the old log; clear: overwrite it.
inline constexpr LoggingFlags LogAppend = 1u << 31;
// What the main dialog's "Turn Logging ON" switch sets: every record kind, overwrite.
inline constexpr LoggingFlags LogAllRecords = LogError | LogTrace | LogData;

// Device channel (1 to 12; 0 means no choice) per J1962 pin pair.
struct PinSwitchSettings {
  std::uint32_t Pins12And13 = 0;
  std::uint32_t Pins3And11 = 0;
  std::uint32_t Pins6And14 = 0;
  std::uint32_t Pins1And9 = 0;
  std::uint32_t SwcanPin1 = 0;  // in memory only: never loaded, never stored

  bool operator==(const PinSwitchSettings& o) const {
    return Pins12And13 == o.Pins12And13 && Pins3And11 == o.Pins3And11 && Pins6And14 == o.Pins6And14 &&
           Pins1And9 == o.Pins1And9 && SwcanPin1 == o.SwcanPin1;
  }
  bool operator!=(const PinSwitchSettings& o) const { return !(*this == o); }
};

// The registration as the main dialog shows it.
struct DeviceSettings {
  std::string ConfigApplication;
  std::string APIVersions;
  std::string Name;
  std::string ProtocolsSupported;
  std::uint32_t TimeStampResolution = 0;  // microseconds
  std::string IPAddress;
  std::uint32_t PortNum = 0;
  std::string RP1210Version;
  std::string ProductVersion;
  std::string Vendor;
  LoggingFlags Logging = 0;
  PinSwitchSettings PinSwitch;
};

}  // namespace vorn
