#pragma once
// The registry layout of the VORN pass-thru registration: every key path,
// value name, identity text, library file name and default that the system
// writes, reads or deletes under HKEY_LOCAL_MACHINE.

#include <cstddef>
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
inline constexpr char kValueIPAddress[] = "IPAddress";
inline constexpr char kValuePortNum[] = "PortNum";
inline constexpr char kValueTimeStampResolution[] = "TimeStampResolution (microseconds)";

// The pin pair values, one per J1962 pin pair, with the device channel a
// fresh registration gives each, in the order the values are written, read
// and shown.
struct PinValue {
  const char* name;
  std::uint32_t defaultChannel;
};
inline constexpr PinValue kPinValues[] = {
    {"DWCAN J1962 Pins 6, 14", 1},
    {"DWCAN J1962 Pins 3, 11", 2},
    {"DWCAN J1962 Pins 12, 13", 3},
    {"DWCAN J1962 Pins 1, 9", 4},
};
inline constexpr std::size_t kPinValueCount = sizeof kPinValues / sizeof kPinValues[0];

// Protocol values: how many channels the device offers per protocol, in the
// order a fresh registration writes them; `shownAt` is its place in the
// supported-protocols text the dialog shows, which lists the two PS
// protocols of classic CAN the other way round.
struct ProtocolCount {
  const char* name;
  std::uint32_t channels;
  std::size_t shownAt;
};
inline constexpr ProtocolCount kProtocolCounts[] = {
    {"CAN", 4, 0},       {"ISO15765", 4, 1},      {"CAN_PS", 3, 3}, {"ISO15765_PS", 3, 2}, {"FD_ISO15765_PS", 3, 4},
    {"FD_CAN_PS", 3, 5}, {"ETHERNET_NDIS", 1, 6},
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

// Suffixes appended to the installation directory ("PresentPath").
inline constexpr char kConfigApplicationSuffix[] = "\\VORNConfig.exe";
inline constexpr char kLoggingDirectorySuffix[] = "\\Logs";

}  // namespace vorn::layout
