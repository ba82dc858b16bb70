// vornctl.exe end to end under Wine, as a deployment script runs it: exit
// statuses, what it prints, what its file carries, and (inside the test
// namespaces) detect against the device side's responder and probe against
// its listener, a closed port and addresses that never answer.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/pe_machine.h"
#include "tests/discovery/dns_packet_builder.h"
#include "tests/discovery/test_network_win32.h"
#include "tests/end_to_end/ctl_driver.h"
#include "tests/end_to_end/program_fixture.h"

namespace vorn::testing {
namespace {

// Runs the command-line program as a child process and judges it by its exit status, its two
// output streams and what is left on disk. The helpers read version resources, manifests and PE
// headers straight from the program files, so the build's properties are checked without trusting
// what the program prints. Tests on VornCtl begin on a cleaned machine, which is what lets
// ExpectNothingWritten take the absence of keys and file as proof. Tests on VornCtlNetwork set up
// the answering side first, then run a command and compare its output with the expected text or
// JSON.
std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Version resource texts and the fixed file version of a file.
struct VersionResource {
  // The texts stay empty, and the numbers below zero, when the resource cannot be read; a test
  // must rule that out before it takes two equal values as agreement.
  std::string productVersion;
  std::string fileVersion;
  std::string originalFilename;
  // The upper half of the four-part version: major in the high word, minor in the low one, so 4.4
  // is stored as 0x00040004.
  DWORD fixedFileVersionMS = 0;
  DWORD fixedProductVersionMS = 0;
};

VersionResource ReadVersionResource(const std::string& path) {
  VersionResource resource;
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return resource;
  // Serves as a plain byte buffer. VerQueryValueA returns pointers into it, so it has to outlive
  // each query, and the texts are copied out.
  std::string block(size, '\0');
  if (!::GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return resource;
  auto text = [&](const char* name) {
    char* value = nullptr;
    UINT length = 0;
    // Looks in one language and code page block only; strings stored under another block come back
    // empty.
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value) {
      return std::string();
    }
    // The reported length can include the terminating null. Stopping at the first null keeps it
    // out of the string, where it would break comparisons with printed output.
    return std::string(value, ::strnlen(value, length));
  };
  resource.productVersion = text("ProductVersion");
  resource.fileVersion = text("FileVersion");
  resource.originalFilename = text("OriginalFilename");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root block "\\" holds the binary VS_FIXEDFILEINFO, which does not depend on a language
  // block.
  if (::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
    resource.fixedFileVersionMS = fixed->dwFileVersionMS;
    resource.fixedProductVersionMS = fixed->dwProductVersionMS;
  }
  return resource;
}

std::string ManifestOf(const std::string& path) {
  // Mapping as a data file runs no code from the program and works whichever bitness it was built
  // for.
  const HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return {};
  std::string manifest;
  // Type 24 is RT_MANIFEST, and ID 1 is the manifest Windows uses when it creates a process from
  // the file.
  if (HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    if (HGLOBAL loaded = ::LoadResource(module, found)) {
      // Copied now because the resource memory goes away with FreeLibrary.
      manifest.assign(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module, found));
    }
  }
  ::FreeLibrary(module);
  return manifest;
}

std::vector<std::uint8_t> FileStart(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(kPeMachineReadSize);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Shrinks to what was really read, so a short file gives fewer bytes and a missing one an empty
  // vector, which Subsystem answers with 0.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

// The optional header's Subsystem field: 3 is a console program, 2 a window program.
unsigned Subsystem(const std::vector<std::uint8_t>& start) {
  // The DOS header is 64 bytes long and ends with the offset of the PE header, at 0x3C.
  if (start.size() < 64) return 0;
  const std::size_t header = start[0x3C] | start[0x3D] << 8 | start[0x3E] << 16;
  // Offset 68 holds for 32-bit and 64-bit optional headers alike. With the PE header at 128, the
  // field is at 128 + 24 + 68 = 220, and 222 bytes are needed to read it.
  const std::size_t field = header + 24 + 68;  // signature and file header, then the optional header's field
  return field + 2 <= start.size() ? static_cast<unsigned>(start[field] | start[field + 1] << 8) : 0;
}

// Meaningful only after CleanMachine has run. It checks the parent keys, so even an empty parent
// left behind counts as a write.
void ExpectNothingWritten() {
  for (REGSAM view : {kView32, kView64}) {
    EXPECT_FALSE(KeyExists(view, kParent0404)) << view;
    EXPECT_FALSE(KeyExists(view, kParent0500)) << view;
  }
  EXPECT_EQ(::GetFileAttributesA(WindowsFile("ZIVORN.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

using VornCtl = ProgramTest;  // a machine without registrations or settings files

TEST_F(VornCtl, VersionIsTheProductVersionOfTheSharedResource) {
  const CtlRun run = RunCtl("--version");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.err, "");

  const VersionResource ctl = ReadVersionResource(CtlPath());
  const VersionResource config = ReadVersionResource(ConfigProgramBesideCtl());
  // Without this, two unreadable resources would compare equal below.
  ASSERT_FALSE(ctl.productVersion.empty()) << CtlPath();
  EXPECT_EQ(run.out, "vornctl " + ctl.productVersion + "\n");
  EXPECT_EQ(ctl.productVersion, config.productVersion);
  EXPECT_EQ(ctl.fileVersion, config.fileVersion);
  EXPECT_EQ(ctl.fixedFileVersionMS, config.fixedFileVersionMS);
  EXPECT_EQ(ctl.fixedProductVersionMS, config.fixedProductVersionMS);
  EXPECT_NE(ctl.fixedFileVersionMS, 0u);
  EXPECT_EQ(ctl.originalFilename, "vornctl.exe");
  EXPECT_EQ(config.originalFilename, "VORNConfig.exe");
}

TEST_F(VornCtl, AConsoleProgramThatRunsAsItsCallerForTheBuildsMachine) {
  const std::string manifest = ManifestOf(CtlPath());
  // Must accompany the next check: an empty manifest would also lack "requireAdministrator".
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
  EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
  EXPECT_NE(ManifestOf(ConfigProgramBesideCtl()).find("level=\"requireAdministrator\""), std::string::npos);

  const std::vector<std::uint8_t> ctl = FileStart(CtlPath());
  const std::vector<std::uint8_t> config = FileStart(ConfigProgramBesideCtl());
  EXPECT_EQ(Subsystem(ctl), 3u) << "console";
  EXPECT_EQ(Subsystem(config), 2u) << "window";
  const PeMachineReading machine = ReadPeMachine(ctl.data(), ctl.size());
  EXPECT_NE(machine.machine, PeMachine::NotPe);
  EXPECT_EQ(machine.code, ReadPeMachine(config.data(), config.size()).code) << "both programs of one build";
}

TEST_F(VornCtl, HelpForTheProgramAndEveryCommand) {
  const CtlRun help = RunCtl("--help");
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_EQ(help.err, "");
  for (const char* command : {"status", "detect", "set", "probe"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
    const CtlRun commandHelp = RunCtl(std::string(command) + " --help");
    EXPECT_EQ(commandHelp.exitCode, 0u) << command;
    EXPECT_NE(commandHelp.out.find(std::string("Usage: vornctl ") + command), std::string::npos) << commandHelp.out;
    EXPECT_EQ(commandHelp.err, "");
  }
}

TEST_F(VornCtl, UsageErrorsEndWithTwoAndOneLineNamingTheArgument) {
  const struct {
    const char* arguments;
    const char* named;
  } cases[] = {
      {"", "a command is needed"},
      {"configure", "configure"},
      {"status --jsn", "--jsn"},
      {"detect --quiet-seconds 0", "--quiet-seconds"},
      {"set --address 192.168.1.300", "--address"},
      {"set --address \"192.168.1.1 \"", "--address"},
      {"set --logging on:verbose", "--logging"},
      {"set --pins 6-14=13", "--pins"},
      {"set --dry-run --pins 2-5=1", "--pins"},
      {"probe --timeout-ms 0", "--timeout-ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CtlRun run = RunCtl(c.arguments);
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    // rfind with position 0 matches at the start only, making this a prefix test.
    EXPECT_EQ(run.err.rfind("vornctl: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
  ExpectNothingWritten();
}

TEST_F(VornCtl, DryRunChecksTheArgumentsAndWritesNothing) {
  const CtlRun valid = RunCtl("set --dry-run --address 10.78.0.9 --logging on:error,append --pins 6-14=2,1-9=12");
  EXPECT_EQ(valid.exitCode, 0u) << valid.err;
  EXPECT_EQ(valid.err, "");
  ExpectNothingWritten();
  // The last part, 09, has a leading zero and is refused; a dry run reports it with the same
  // status 2 as a real one.
  const CtlRun invalid = RunCtl("set --dry-run --address 10.78.0.09");
  EXPECT_EQ(invalid.exitCode, 2u);
  ExpectNothingWritten();
}

// With no registration at all: status reports each one missing and probe
// has no address to try; neither writes anything.
TEST_F(VornCtl, OnAMachineWithoutRegistrationsStatusAndProbeSaySoAndWriteNothing) {
  const CtlRun status = RunCtl("status --json");
  EXPECT_EQ(status.exitCode, 1u) << status.err;
  EXPECT_NE(status.out.find("registration-missing"), std::string::npos) << status.out;
  const CtlRun probe = RunCtl("probe");
  EXPECT_EQ(probe.exitCode, 1u);
  EXPECT_EQ(Lines(probe.err), 1u) << probe.err;
  EXPECT_NE(probe.err.find("no API 04.04 registration"), std::string::npos) << probe.err;
  ExpectNothingWritten();
}

// Inside the test namespaces, with the device side's mDNS peer and TCP
// listener (tests/discovery).
class VornCtlNetwork : public TestNetworkTest {};

TEST_F(VornCtlNetwork, DetectFindsARealResponder) {
  StartResponder("VORN-0042", "10.78.0.42");
  const CtlRun run = RunCtl("detect --json");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  // Progress goes to the error stream, which leaves standard output as pure JSON for the parse
  // below.
  EXPECT_EQ(run.err.rfind("searching...\n", 0), 0u) << run.err;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json,
            nlohmann::json::parse(R"({"schemaVersion":1,"devices":[{"address":"10.78.0.42","label":"VORN-0042"}]})"));
}

TEST_F(VornCtlNetwork, DetectListsEachDeviceOnceInOrderOfFirstArrival) {
  std::vector<DnsPacket> datagrams;
  datagrams.push_back(TypicalResponse("beta", {10, 78, 0, 20}));
  // A malformed datagram between good ones: the length byte announces a 63-byte label but two
  // bytes follow. It must neither add a device nor end the search.
  datagrams.push_back(DnsPacket().Header(kResponseFlags, 1, 0, 0, 0).Raw({63, 'x', 'y'}));
  datagrams.push_back(TypicalResponse("alpha", {10, 78, 0, 3}));
  // Repeats beta's address under another label. The address identifies a device, and the label
  // that came first stays.
  datagrams.push_back(TypicalResponse("beta-again", {10, 78, 0, 20}));
  ArmCrafted("multicast", datagrams);
  const CtlRun text = RunCtl("detect");
  EXPECT_EQ(text.exitCode, 0u) << text.err;
  // Arrival order, not sorted: .20 precedes .3. The shorter address is padded so that the labels
  // line up.
  EXPECT_EQ(text.out, "10.78.0.20  beta\n10.78.0.3   alpha\n");
}

TEST_F(VornCtlNetwork, DetectWithoutAnswerEndsWithOne) {
  const CtlRun run = RunCtl("detect --json");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::parse(R"({"schemaVersion":1,"devices":[]})"));
  EXPECT_EQ(run.err, "searching...\nno device answered\n");
}

TEST_F(VornCtlNetwork, ProbeListenerClosedPortSilentAndUnroutedAddresses) {
  // An empty address would leave --address without its value and test argument parsing instead of
  // the network.
  ASSERT_FALSE(network_.silentAddress.empty() || network_.unroutedAddress.empty());
  // Each row pairs a kind of failure with its own word, though all failures share status 1. The
  // silent address gets a short timeout, since only the timeout ends that probe.
  const struct {
    std::string target;
    const char* printed;
    DWORD exitCode;
  } cases[] = {
      {network_.deviceAddress + " --port 7000", "reachable\n", 0},
      {network_.deviceAddress + " --port 7001", "refused\n", 1},
      {network_.silentAddress + " --port 7000 --timeout-ms 800", "timed out\n", 1},
      {network_.unroutedAddress + " --port 7000", "unreachable\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const CtlRun run = RunCtl("probe --address " + c.target);
    EXPECT_EQ(run.out, c.printed) << run.err;
    EXPECT_EQ(run.exitCode, c.exitCode);
  }
}

}  // namespace
}  // namespace vorn::testing
