#pragma once
// What `vornctl status` can find wrong: one table of stable codes, their
// severity and their one-line message; the exit status follows from them.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::ctl {

// Only errors change the exit status. A note tells something the reader
// should know that is not wrong (e.g. that `set` needs elevation).
enum class Severity { Error, Warning, Note };

enum class FindingCode {
  RegistrationMissing,
  KeyUnreadable,
  DuplicateIdentity,
  ValueMissing,
  ValueWrongKind,
  LibraryMissing,
  LibraryMachineMismatch,
  ProductVersionDiffers,
  ConfigApplicationMissing,
  AddressesDisagree,
  AddressNotDottedIPv4,
  RegistrationReadOnly,
};

struct FindingKind {
  FindingCode code;
  const char* id;  // stable: scripts match on it
  Severity severity;
  // Each "{}" takes the next argument of MakeFinding, in order; a value
  // argument brings its own quotes.
  const char* format;
  std::size_t arguments;
};

inline constexpr FindingKind kFindingKinds[] = {
    {FindingCode::RegistrationMissing, "registration-missing", Severity::Error,
     "the API {} registration is missing from the {}-bit view", 2},
    {FindingCode::KeyUnreadable, "key-unreadable", Severity::Error,
     "the key HKEY_LOCAL_MACHINE\\{} ({}-bit view) exists but cannot be opened (Windows error {}); {}", 4},
    {FindingCode::DuplicateIdentity, "duplicate-identity", Severity::Error,
     "{} keys under {} ({}-bit view) carry the device's identity; a removal takes only the first, {}", 4},
    {FindingCode::ValueMissing, "value-missing", Severity::Error, "\"{}\" is missing from the API {} key ({}-bit view)",
     3},
    {FindingCode::ValueWrongKind, "value-wrong-kind", Severity::Error,
     "\"{}\" in the API {} key ({}-bit view) is stored as {}, not as {}", 5},
    {FindingCode::LibraryMissing, "library-missing", Severity::Error,
     "FunctionLibrary of the API {} key ({}-bit view) names no file: {}", 3},
    {FindingCode::LibraryMachineMismatch, "library-machine", Severity::Error,
     "{} is built for {}, but the {}-bit view needs {}", 4},
    {FindingCode::ProductVersionDiffers, "product-version", Severity::Error,
     "ProductVersion of the API {} key ({}-bit view) is {}, but {} gives {}", 5},
    {FindingCode::ConfigApplicationMissing, "config-application-missing", Severity::Error,
     "ConfigApplication of the API {} key ({}-bit view) names no file: {}", 3},
    {FindingCode::AddressesDisagree, "addresses-disagree", Severity::Error,
     "the addresses disagree: API 04.04 32-bit view {}, API 04.04 64-bit view {}, ZIVORN.ini {}", 3},
    {FindingCode::AddressNotDottedIPv4, "address-not-ipv4", Severity::Warning,
     "IPAddress {} of the API {} key ({}-bit view) is not a dotted IPv4 address", 3},
    {FindingCode::RegistrationReadOnly, "registration-read-only", Severity::Note,
     "the API {} key ({}-bit view) can be read but not written by this user (Windows error {}); "
     "vornctl set needs an elevated prompt",
     3},
};

// What fills a "{}": our own words (an API version, a view, a key path, a
// count), or a value as stored or named (an address, a file name, a version),
// which is shown in quotes so that its ends, blanks included, can be seen.
struct FindingArgument {
  FindingArgument(std::string word) : text(std::move(word)) {}
  FindingArgument(const char* word) : text(word) {}
  static FindingArgument Value(std::string value) {
    FindingArgument argument(std::move(value));
    argument.value = true;
    return argument;
  }

  std::string text;
  bool value = false;
};

struct Finding {
  FindingCode code;
  // The message with its arguments in place, values in plain double quotes.
  std::string text;
  std::vector<FindingArgument> arguments;
};

using TextShown = std::function<std::string(std::string_view)>;

// The message of `finding` with each argument shown by `word` or `value`
// (e.g. Printable and Quoted, for a console).
std::string ComposeFinding(const Finding& finding, const TextShown& word, const TextShown& value);

const FindingKind& KindOf(FindingCode code);
std::string_view SeverityText(Severity severity);  // "error", "warning", "note"

// The message of `code` with its arguments in place. A missing argument
// reads "?", and surplus ones are dropped: a report never fails for a typo.
Finding MakeFinding(FindingCode code, std::vector<FindingArgument> arguments);

// 0 when no finding is an error, else 1.
int StatusExitStatus(const std::vector<Finding>& findings);

}  // namespace vorn::ctl
