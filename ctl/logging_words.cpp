/*
 * Translates between the logging word's bits and their names through the one table kLoggingWords,
 * for reports in one direction and for the command line in the other.
 */
#include "ctl/logging_words.h"

#include <cstdio>

#include "ctl/comma_list.h"

namespace vorn::ctl {
namespace {

constexpr LoggingFlags kRecordKinds = LogError | LogTrace | LogData;

// A name that is in the table but not settable, such as error-bit3, gives nullptr like an unknown
// one, and the caller refuses both with the same message.
const LoggingWord* SettableWord(std::string_view word) {
  for (const LoggingWord& entry : kLoggingWords) {
    if (entry.settable && word == entry.word) return &entry;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> LoggingMeaning(LoggingFlags word) {
  if (word == 0) return {"off"};
  std::vector<std::string> meaning;
  // Gathers the bits of the whole table, whether set in `word` or not, so that ~named leaves just
  // those without a name.
  LoggingFlags named = 0;
  for (const LoggingWord& entry : kLoggingWords) {
    named |= entry.bit;
    if (word & entry.bit) meaning.emplace_back(entry.word);
  }
  if (!(word & LogAppend)) meaning.emplace_back("overwrite");
  if (const LoggingFlags other = word & ~named) {
    char text[32];
    std::snprintf(text, sizeof text, "other 0x%08X", static_cast<unsigned>(other));
    meaning.emplace_back(text);
  }
  return meaning;
}

std::optional<LoggingFlags> ParseLoggingArgument(std::string_view text, std::string* error) {
  if (text == "off") return LoggingFlags{0};
  if (text == "on") return LogAllRecords;
  constexpr std::string_view kListPrefix = "on:";
  if (text.substr(0, kListPrefix.size()) != kListPrefix) {
    *error = "\"" + std::string(text) + "\" is not off, on or on:LIST";
    return std::nullopt;
  }
  LoggingFlags word = 0;
  // Empty items reach the lookup too: "on:" and "on:error,,data" both fail there, with "" as the
  // name.
  for (std::string_view item : SplitAtCommas(text.substr(kListPrefix.size()))) {
    const LoggingWord* entry = SettableWord(item);
    if (entry == nullptr) {
      *error = "\"" + std::string(item) + "\" is not one of error, trace, data, append";
      return std::nullopt;
    }
    if (word & entry->bit) {
      *error = std::string(entry->word) + " is named twice";
      return std::nullopt;
    }
    word |= entry->bit;
  }
  if (!(word & kRecordKinds)) {
    *error = "the list names no record kind (error, trace, data)";
    return std::nullopt;
  }
  return word;
}

}  // namespace vorn::ctl
