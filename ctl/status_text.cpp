/*
 * Lays out a StatusReport for the console in a fixed order: registrations, settings file address,
 * findings, other vendors, probe. Each table is gathered as rows of finished cells and handed to
 * AlignedRows, so columns line up within one table but not between tables. Stored text is quoted
 * before it becomes a cell, because the widths are measured on the cells as they will be printed.
 */
#include "ctl/status_text.h"

#include <cstdio>

#include "base/printable_text.h"
#include "ctl/logging_words.h"
#include "ctl/text_columns.h"
#include "store/registry_layout.h"

namespace vorn::ctl {
namespace {

constexpr char kNotStored[] = "(not stored)";

// A stored but empty text still goes through Quoted; only a missing one gives the placeholder.
std::string TextOr(const std::optional<std::string>& value) { return value ? Quoted(*value) : kNotStored; }

std::string NumberOr(const std::optional<std::uint32_t>& value) { return value ? std::to_string(*value) : kNotStored; }

std::string LoggingText(const std::optional<LoggingFlags>& word) {
  if (!word) return kNotStored;
  // "0x", eight digits and the closing zero take 11 bytes, so the buffer holds any 32-bit word.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(*word));
  std::string text = hex;
  const std::vector<std::string> meaning = LoggingMeaning(*word);
  // Two blanks set the first meaning off from the number and commas part the others; without
  // meanings the number stands alone.
  for (std::size_t i = 0; i < meaning.size(); ++i) text += (i == 0 ? "  " : ", ") + meaning[i];
  return text;
}

std::string RegistrationText(const RegistrationReport& r) {
  std::string text = "API " + std::string(ApiText(r.api)) + ", " + std::string(ViewText(r.view)) + "-bit view: ";
  // Stops after the heading, as rows of missing values would suggest a registration that is there
  // but empty.
  if (!r.found) return text + "not found\n";
  text += Quoted(r.keyName) + "\n";
  std::vector<TextRow> rows = {
      {layout::kValueIPAddress, TextOr(r.address)},
      {layout::kValuePortNum, NumberOr(r.port)},
      {layout::kValueLogging, LoggingText(r.logging)},
  };
  // The pins have no names of their own: entry i belongs to kPinPairs[i], so both must keep the
  // same order.
  for (std::size_t i = 0; i < kPinPairCount; ++i) rows.push_back({kPinPairs[i].valueName, NumberOr(r.pins[i])});
  rows.push_back({layout::kValueProductVersion, TextOr(r.productVersion)});
  rows.push_back({layout::kValueFunctionLibrary, TextOr(r.functionLibrary)});
  rows.push_back({layout::kValueConfigApplication, TextOr(r.configApplication)});
  rows.push_back({layout::kValueLoggingDirectory, TextOr(r.loggingDirectory)});
  return text + AlignedRows(rows, 2);
}

}  // namespace

std::string RenderStatusText(const StatusReport& report) {
  std::string text;
  for (const RegistrationReport& registration : report.registrations) text += RegistrationText(registration);
  text += "\nZIVORN.ini IPAddress: " + TextOr(report.iniAddress) + "\n";

  text += "\nFindings:\n";
  if (report.findings.empty()) text += "  (none)\n";
  std::vector<TextRow> findings;
  for (const Finding& finding : report.findings) {
    const FindingKind& kind = KindOf(finding.code);
    findings.push_back({std::string(SeverityText(kind.severity)), kind.id, ComposeFinding(finding, Printable, Quoted)});
  }
  // Without findings there are no rows, and this adds nothing after "(none)".
  text += AlignedRows(findings, 2);

  text += "\nOther J2534 registrations:\n";
  if (report.others.empty()) {
    text += "  (none)\n";
  } else {
    // The headings are a row like the others, so they count towards the widths: under "View", "32"
    // gets four blanks.
    std::vector<TextRow> others = {{"API", "View", "Vendor", "Name", "Library"}};
    for (const OtherRegistration& other : report.others) {
      others.push_back({std::string(ApiText(other.api)), std::string(ViewText(other.view)), Quoted(other.vendor),
                        Quoted(other.name), Quoted(other.library)});
    }
    text += AlignedRows(others, 2);
  }

  if (report.probe) {
    const ProbeReport& probe = *report.probe;
    text += "\nProbe";
    if (!probe.target.empty()) text += " " + probe.target;
    text += ": ";
    // The problem text is printed only when there is no outcome.
    text += probe.outcome ? std::string(ProbeResultWord(probe.outcome->result)) : Printable(probe.problem);
    text += "\n";
  }
  return text;
}

}  // namespace vorn::ctl
