#pragma once
// The registry layout of the VORN pass-thru registration: every key path,
// value name, identity text, library file name and default that the system
// writes, reads or deletes under HKEY_LOCAL_MACHINE.

#include <cstdint>

namespace vorn::layout {

// Parent keys, one per J2534 API version.
inline constexpr char kParent0404[] = "Software\\PassThruSupport.04.04";
inline constexpr char kParent0500[] = "Software\\PassThruSupport.05.00";

// Identity: the system's own device key is recognised by these two values,
// never by its key name.
inline constexpr char kVendorText[] = "Zandor Instruments";
inline constexpr char kNameText[] = "VORN";
// Name of a device key the system creates: Vendor, " - ", Name.
inline constexpr char kDeviceKeyName[] = "Zandor Instruments - VORN";
// Full paths used when the parent key is missing.
inline constexpr char kDevicePath0404[] = "Software\\PassThruSupport.04.04\\Zandor Instruments - VORN";
inline constexpr char kDevicePath0500[] = "Software\\PassThruSupport.05.00\\Zandor Instruments - VORN";

// API version texts.
inline constexpr char kApiVersion0404[] = "04.04";
inline constexpr char kApiVersion0500[] = "05.00";

// Driver libraries, appended to the system directory of their bitness.
inline constexpr char kLibrary0404View32[] = "\\j2534VORN32.dll";
inline constexpr char kLibrary0500View32[] = "\\j2534VORN050032.dll";
inline constexpr char kLibrary0404View64[] = "\\j2534VORN64.dll";
inline constexpr char kLibrary0500View64[] = "\\j2534VORN050064.dll";

// Value names.
inline constexpr char kValueVendor[] = "Vendor";
inline constexpr char kValueName[] = "Name";
inline constexpr char kValueConfigApplication[] = "ConfigApplication";
inline constexpr char kValueFunctionLibrary[] = "FunctionLibrary";
inline constexpr char kValueApiVersion[] = "APIVersion";
inline constexpr char kValueProductVersion[] = "ProductVersion";
inline constexpr char kValueLogging[] = "Logging";
inline constexpr char kValueLoggingDirectory[] = "LoggingDirectory";
inline constexpr char kValuePins6And14[] = "DWCAN J1962 Pins 6, 14";
inline constexpr char kValuePins3And11[] = "DWCAN J1962 Pins 3, 11";
inline constexpr char kValuePins12And13[] = "DWCAN J1962 Pins 12, 13";
inline constexpr char kValuePins1And9[] = "DWCAN J1962 Pins 1, 9";
inline constexpr char kValueIPAddress[] = "IPAddress";
inline constexpr char kValuePortNum[] = "PortNum";
inline constexpr char kValueTimeStampResolution[] = "TimeStampResolution (microseconds)";

// Protocol values: how many channels the device offers per protocol, in the
// order a fresh registration writes them.
struct ProtocolCount {
  const char* name;
  std::uint32_t channels;
};
inline constexpr ProtocolCount kProtocolCounts[] = {
    {"CAN", 4},       {"ISO15765", 4},      {"CAN_PS", 3}, {"ISO15765_PS", 3}, {"FD_ISO15765_PS", 3},
    {"FD_CAN_PS", 3}, {"ETHERNET_NDIS", 1},
};

// Channel value names, formatted with the channel number 1 to 4; written
// channel by channel, the four formats in this order, each holding 1.
inline constexpr const char* kChannelFormats[] = {"CAN_CH%d", "ISO15765_CH%d", "FD_ISO15765_CH%d", "FD_CAN_CH%d"};
inline constexpr int kChannelCount = 4;
inline constexpr std::uint32_t kChannelValue = 1;

// Defaults of a fresh registration.
inline constexpr char kDefaultIPAddress[] = "192.168.1.1";
inline constexpr std::uint32_t kDefaultPortNum = 7000;
inline constexpr std::uint32_t kDefaultTimeStampResolution = 10;
inline constexpr std::uint32_t kDefaultLogging = 0;
inline constexpr std::uint32_t kDefaultPins6And14 = 1;
inline constexpr std::uint32_t kDefaultPins3And11 = 2;
inline constexpr std::uint32_t kDefaultPins12And13 = 3;
inline constexpr std::uint32_t kDefaultPins1And9 = 4;

// Suffixes appended to the installation directory ("PresentPath").
inline constexpr char kConfigApplicationSuffix[] = "\\VORNConfig.exe";
inline constexpr char kLoggingDirectorySuffix[] = "\\Logs";

}  // namespace vorn::layout
