#pragma once
// The values of a fresh registration, as the installer's "create" leaves them
// in Wine's registry: shared by the program's and the package's end-to-end
// tests.

#include <cstdio>
#include <string>
#include <utility>

#include "tests/end_to_end/program_driver.h"

namespace vorn::testing {

// A fresh registration as start-up leaves it (after its repair), per view.
inline KeyValues Expected0500(const std::string& systemDirectory, const char* library,
                              const std::string& installation) {
  return {
      {"FunctionLibrary", Text(systemDirectory + library)},
      {"Vendor", Text("Zandor Instruments")},
      {"Name", Text("VORN")},
      {"APIVersion", Text("05.00")},
      {"ProductVersion", Text("05.00")},
      {"Logging", Number(0)},
      {"ConfigApplication", Text(installation + "\\VORNConfig.exe")},
      {"LoggingDirectory", Text(installation + "\\Logs")},
      {"DWCAN J1962 Pins 6, 14", Number(1)},
      {"DWCAN J1962 Pins 3, 11", Number(2)},
      {"DWCAN J1962 Pins 12, 13", Number(3)},
      {"DWCAN J1962 Pins 1, 9", Number(4)},
  };
}

// API 04.04: the same values with its own version texts, plus the device
// defaults, protocol counts and channels.
inline KeyValues Expected0404(const std::string& systemDirectory, const char* library,
                              const std::string& installation) {
  KeyValues values = Expected0500(systemDirectory, library, installation);
  values["APIVersion"] = Text("04.04");
  values["ProductVersion"] = Text("04.04");
  values["IPAddress"] = Text("192.168.1.1");
  values["PortNum"] = Number(7000);
  values["TimeStampResolution (microseconds)"] = Number(10);
  for (const auto& [name, channels] : {std::pair{"CAN", 4u},
                                       {"ISO15765", 4u},
                                       {"CAN_PS", 3u},
                                       {"ISO15765_PS", 3u},
                                       {"FD_ISO15765_PS", 3u},
                                       {"FD_CAN_PS", 3u},
                                       {"ETHERNET_NDIS", 1u}}) {
    values[name] = Number(channels);
  }
  for (int channel = 1; channel <= 4; ++channel) {
    for (const char* format : {"CAN_CH%d", "ISO15765_CH%d", "FD_ISO15765_CH%d", "FD_CAN_CH%d"}) {
      char name[32];
      std::snprintf(name, sizeof name, format, channel);
      values[name] = Number(1);
    }
  }
  return values;
}

}  // namespace vorn::testing
