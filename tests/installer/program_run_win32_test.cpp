// A program the package runs inherits the writing end of its output pipe and
// nothing else: an inheritable handle the custom action's process holds (as
// msiexec's service holds many) does not reach it.
#include "installer/program_run_win32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/kernel_handle_win32.h"

namespace vorn::testing {
namespace {

// The probe beside this test (CMake puts both in one folder).
std::string Probe() {
  char path[MAX_PATH] = "";
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\') + 1) + "inheritance_probe.exe";
}

// The probe's exit status when started as a plain CreateProcess that
// inherits every inheritable handle.
DWORD PlainRun(const std::string& arguments) {
  std::string commandLine = "\"" + Probe() + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessA(Probe().c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info)) {
    return ~0u;
  }
  const UniqueKernelHandle process(info.hProcess);
  const UniqueKernelHandle thread(info.hThread);
  ::WaitForSingleObject(process.Get(), 30000);
  DWORD status = ~0u;
  ::GetExitCodeProcess(process.Get(), &status);
  return status;
}

TEST(ProgramRun, TheProgramInheritsOnlyItsOutputPipe) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const UniqueKernelHandle held(::CreateEventA(&inheritable, TRUE, FALSE, nullptr));
  ASSERT_TRUE(held.IsValid());
  const std::string value = std::to_string(reinterpret_cast<std::uintptr_t>(held.Get()));

  // The probe is real: started plainly, it finds the handle.
  EXPECT_EQ(PlainRun(value), 3u);

  const installer::ActionLog log(0, "ProgramRunTest");
  const installer::ProgramOutcome outcome = installer::RunProgram(log, {30, Probe(), value}, false);
  EXPECT_EQ(outcome.end, installer::ProgramEnd::Succeeded) << outcome.reason;
  EXPECT_EQ(outcome.exitStatus, 0u) << "3: the handle was inherited; 4: no output pipe";
}

}  // namespace
}  // namespace vorn::testing
