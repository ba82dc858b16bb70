#pragma once
// The logging word's bits as words: what `vornctl set --logging on:LIST`
// accepts, and how the status report spells out a stored word.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/device_settings.h"

namespace vorn::ctl {

struct LoggingWord {
  const char* word;
  LoggingFlags bit;
  bool settable;  // may be named in --logging on:LIST
};

// In the order the report lists them.
inline constexpr LoggingWord kLoggingWords[] = {
    {"error", LogError, true},
    {"trace", LogTrace, true},
    {"data", LogData, true},
    // Only an old stored word has it; the RP1210 file counts it as the Error level.
    {"error-bit3", LogErrorLegacy, false},
    {"append", LogAppend, true},
};

// "off" for 0; otherwise the words of the bits set, "overwrite" when the
// append bit is clear, and "other 0x........" for bits without a word.
std::vector<std::string> LoggingMeaning(LoggingFlags word);

// --logging: "off" is 0; "on" is what the dialog's "Turn Logging ON" switch
// sets (error, trace and data, overwrite); "on:LIST" is the word of a
// comma-separated LIST of error, trace, data and append, each named once,
// with at least one record kind (append alone would log nothing). On bad
// input, nothing and `*error` says why.
std::optional<LoggingFlags> ParseLoggingArgument(std::string_view text, std::string* error);

}  // namespace vorn::ctl
