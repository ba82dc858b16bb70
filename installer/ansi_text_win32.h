#pragma once
// A folder name as Windows Installer has it (UTF-16) against the ANSI code
// page the programs, the registrations and the settings files use.

#include <string>

namespace vorn::installer {

// The text in the ANSI code page; unmappable characters as Windows maps them.
std::string ToAnsi(const std::wstring& text);
// Whether the text comes back unchanged from the ANSI code page.
bool SurvivesAnsi(const std::wstring& text);
// The text for the log, which is written in the ANSI code page: printable
// ASCII as it is, every other character as "<U+XXXX>".
std::string ToLogText(const std::wstring& text);

}  // namespace vorn::installer
