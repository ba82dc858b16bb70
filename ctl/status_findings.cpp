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
      break;
  }
  return "note";
}

Finding MakeFinding(FindingCode code, const std::vector<std::string>& arguments) {
  const std::string_view format = KindOf(code).format;
  std::string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "{}") == 0) {
      text += next < arguments.size() ? arguments[next] : "?";
      ++next;
      ++i;
    } else {
      text += format[i];
    }
  }
  return {code, text};
}

int StatusExitStatus(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    if (KindOf(finding.code).severity == Severity::Error) return kExitProblem;
  }
  return kExitOk;
}

}  // namespace vorn::ctl
