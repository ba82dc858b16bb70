/*
 * Makes messages and the exit status from finding codes, with kFindingKinds as the one source of
 * format and severity. MakeFinding stores both the finished text and the arguments, so
 * ComposeFinding can render the same finding again with another way of quoting.
 */
#include "ctl/status_findings.h"

#include "ctl/exit_status.h"

namespace vorn::ctl {

const FindingKind& KindOf(FindingCode code) {
  for (const FindingKind& kind : kFindingKinds) {
    if (kind.code == code) return kind;
  }
  return kFindingKinds[0];  // unreachable while the table covers the enum (tested)
}

std::string_view SeverityText(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return "error";
    case Severity::Warning:
      return "warning";
    case Severity::Note:
      // Leaves the switch for the return below, which also gives every path a result.
      break;
  }
  return "note";
}

std::string ComposeFinding(const Finding& finding, const TextShown& word, const TextShown& value) {
  const std::string_view format = KindOf(finding.code).format;
  std::string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // At the last character compare() sees just one, so a lone "{" there is copied as it is.
    if (format.compare(i, 2, "{}") == 0) {
      if (next < finding.arguments.size()) {
        const FindingArgument& argument = finding.arguments[next];
        text += argument.value ? value(argument.text) : word(argument.text);
      } else {
        text += "?";
      }
      ++next;
      // Steps over the "{"; the loop's own increment then passes the "}".
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

Finding MakeFinding(FindingCode code, std::vector<FindingArgument> arguments) {
  Finding finding{code, {}, std::move(arguments)};
  // Composed from the arguments already moved into `finding`; the parameter is no longer usable
  // here.
  finding.text = ComposeFinding(
      finding, [](std::string_view word) { return std::string(word); },
      [](std::string_view value) { return "\"" + std::string(value) + "\""; });
  return finding;
}

int StatusExitStatus(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    if (KindOf(finding.code).severity == Severity::Error) return kExitProblem;
  }
  return kExitOk;
}

}  // namespace vorn::ctl
