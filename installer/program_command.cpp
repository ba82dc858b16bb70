/*
 * Turns one line of text into a program's wait, path and arguments, and builds a command line,
 * folder and file name from those parts. Reading is strict: text that does not fit the form gives
 * no value, not a partly filled command.
 */
#include "installer/program_command.h"

namespace vorn::installer {

std::optional<ProgramCommand> ReadProgramCommand(std::string_view data) {
  constexpr unsigned kLongestWait = 24 * 60 * 60;
  ProgramCommand command;
  std::size_t at = 0;
  unsigned long seconds = 0;
  for (; at < data.size() && data[at] >= '0' && data[at] <= '9'; ++at) {
    seconds = seconds * 10 + static_cast<unsigned long>(data[at] - '0');
    // Checked after each digit, so `seconds` never passes 864009 and a long run of digits cannot
    // overflow it; 86400 itself is accepted.
    if (seconds > kLongestWait) return std::nullopt;
  }
  // The length test comes before both reads. In `120 "C:\a.exe" /m`, `at` is 3 and the path starts
  // at 5.
  if (at == 0 || seconds == 0 || at + 1 >= data.size() || data[at] != ' ' || data[at + 1] != '"') return std::nullopt;
  command.waitSeconds = static_cast<unsigned>(seconds);
  const std::size_t start = at + 2;
  const std::size_t end = data.find('"', start);
  if (end == std::string_view::npos || end == start) return std::nullopt;
  command.program = std::string(data.substr(start, end - start));
  const std::size_t arguments = data.find_first_not_of(' ', end + 1);
  if (arguments != std::string_view::npos) {
    // The path's closing quote is followed by a space before any argument.
    if (arguments == end + 1) return std::nullopt;
    command.arguments = std::string(data.substr(arguments));
  }
  return command;
}

std::string CommandLine(const ProgramCommand& command) {
  std::string line = "\"" + command.program + "\"";
  if (!command.arguments.empty()) line += " " + command.arguments;
  return line;
}

std::string ProgramFolder(const ProgramCommand& command) {
  const std::size_t slash = command.program.find_last_of("\\/");
  // The slash is dropped, so `C:\a.exe` gives `C:`.
  return slash == std::string::npos ? std::string() : command.program.substr(0, slash);
}

std::string ProgramName(const ProgramCommand& command) {
  const std::size_t slash = command.program.find_last_of("\\/");
  return slash == std::string::npos ? command.program : command.program.substr(slash + 1);
}

}  // namespace vorn::installer
