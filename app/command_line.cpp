#include "app/command_line.h"

#include <cctype>

namespace vorn {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsFlag(const std::string& argument) { return !argument.empty() && (argument[0] == '-' || argument[0] == '/'); }

}  // namespace

// The C runtime's rules: in the program name quotes only group (no escapes),
// and it ends at the first blank outside quotes. In later arguments
// 2n backslashes before a quote give n backslashes and toggle quoting, 2n+1 give
// n backslashes and a literal quote; a doubled quote inside quotes is a literal
// quote; other backslashes are literal.
std::vector<std::string> SplitArguments(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;

  std::string program;
  for (bool quoted = false; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else {
      program += line[i];
    }
  }
  arguments.push_back(program);

  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;

    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        std::size_t backslashes = 0;
        while (i < line.size() && line[i] == '\\') {
          ++backslashes;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(backslashes, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += line[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

Mode ModeFromArguments(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // An empty argument leaves the mode word unset, as in the class library's
    // parser, whose file-name field takes the first non-flag that fills it.
    if (arguments[i].empty() || IsFlag(arguments[i])) continue;
    if (EqualsIgnoringCase(arguments[i], "delete")) return Mode::Delete;
    if (EqualsIgnoringCase(arguments[i], "create")) return Mode::Create;
    return Mode::Dialog;
  }
  return Mode::Dialog;
}

bool IsQuietCommandLine(std::string_view commandLine) {
  constexpr std::string_view kQuietSuffix = " /m";
  if (commandLine.size() <= kQuietSuffix.size()) return commandLine == kQuietSuffix;
  return commandLine.substr(commandLine.size() - kQuietSuffix.size()) == kQuietSuffix;
}

bool IsInstallerRun(std::string_view commandLine) {
  return IsQuietCommandLine(commandLine) || ModeFromArguments(SplitArguments(commandLine)) != Mode::Dialog;
}

}  // namespace vorn
