#include "installer/program_run_win32.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "base/ignore_result.h"
#include "base/kernel_handle_win32.h"
#include "base/windows_error_text_win32.h"
#include "base/windows_status_win32.h"

namespace vorn::installer {
namespace {

// Logs each line of `pending` that is complete (all of it when `last`).
void LogLines(const ActionLog& log, const std::string& prefix, std::string& pending, bool last) {
  std::size_t start = 0;
  for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = pending.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    log.Raw(prefix + line);
  }
  pending.erase(0, start);
  if (last && !pending.empty()) {
    log.Raw(prefix + pending);
    pending.clear();
  }
}

// Reads what is waiting in the pipe, without blocking; false once the pipe
// has nothing and no writer.
bool ReadAvailable(HANDLE reader, std::string& pending) {
  DWORD available = 0;
  if (!::PeekNamedPipe(reader, nullptr, 0, nullptr, &available, nullptr)) return false;
  while (available > 0) {
    char buffer[4096];
    DWORD read = 0;
    if (!::ReadFile(reader, buffer, available < sizeof buffer ? available : sizeof buffer, &read, nullptr) ||
        read == 0) {
      return false;
    }
    pending.append(buffer, read);
    available -= read;
  }
  return true;
}

// The attribute list that limits inheritance to `inherited`.
struct AttributeListDeleter {
  void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const {
    ::DeleteProcThreadAttributeList(list);
    ::operator delete(list);
  }
};
using UniqueAttributeList = std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, AttributeListDeleter>;

UniqueAttributeList InheritOnly(HANDLE* inherited) {
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  auto* list = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(::operator new(size));
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
    ::operator delete(list);
    return nullptr;
  }
  UniqueAttributeList owned(list);
  if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof *inherited, nullptr,
                                   nullptr)) {
    return nullptr;
  }
  return owned;
}

// The program's folder, or the system folder for a bare name.
std::string StartFolder(const ProgramCommand& command) {
  std::string folder = ProgramFolder(command);
  if (folder.empty() || folder.back() == ':') {
    char system[MAX_PATH] = "";
    const UINT length = ::GetSystemDirectoryA(system, MAX_PATH);
    folder = length > 0 && length < MAX_PATH ? std::string(system, length) : std::string();
  }
  return folder;
}

// A started program and the reading end of the pipe that takes its output.
struct StartedProgram {
  OwnedProcess child;
  UniqueKernelHandle reader;
};

// Starts the program in `folder` with only the pipe's writing end inherited;
// nothing, with the reason, when it cannot.
std::optional<StartedProgram> Start(const ProgramCommand& command, const std::string& folder, std::string& reason) {
  // One pipe for both streams keeps their lines in the order written.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  StartedProgram started;
  UniqueKernelHandle writer;
  if (!::CreatePipe(started.reader.Put(), writer.Put(), &inheritable, 0) ||
      !::SetHandleInformation(started.reader.Get(), HANDLE_FLAG_INHERIT, 0)) {
    reason = Failed("could not start: no pipe", LastWindowsStatus());
    return std::nullopt;
  }
  HANDLE inherited = writer.Get();
  const UniqueAttributeList attributes = InheritOnly(&inherited);
  if (!attributes) {
    reason = Failed("could not start: no handle list", LastWindowsStatus());
    return std::nullopt;
  }
  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdOutput = writer.Get();
  startup.StartupInfo.hStdError = writer.Get();
  startup.lpAttributeList = attributes.get();
  std::string commandLine = CommandLine(command);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessA(command.program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info)) {
    reason = Failed("could not start", LastWindowsStatus());
    return std::nullopt;
  }
  started.child = OwnedProcess(info);
  // Only the child holds the writing end now (`writer` closes it here): the
  // pipe ends when it does.
  return started;
}

// Logs the program's lines until it ends or its wait is over (it is then
// ended); how it ended.
ProgramEnd Follow(const ActionLog& log, const std::string& prefix, StartedProgram& started, unsigned waitSeconds,
                  DWORD& exitStatus, std::string& reason) {
  std::string pending;
  const ULONGLONG deadline = ::GetTickCount64() + 1000ull * waitSeconds;
  for (;;) {
    const bool open = ReadAvailable(started.reader.Get(), pending);
    LogLines(log, prefix, pending, false);
    const DWORD waited = ::WaitForSingleObject(started.child.process.Get(), open ? 50 : 200);
    if (waited == WAIT_OBJECT_0) break;
    if (waited == WAIT_FAILED) {
      reason = Failed("could not be waited for", LastWindowsStatus());
      return ProgramEnd::Unknown;
    }
    if (::GetTickCount64() >= deadline) {
      LogLines(log, prefix, pending, true);
      const WindowsStatus ending =
          ::TerminateProcess(started.child.process.Get(), ERROR_TIMEOUT) ? kWindowsSuccess : LastWindowsStatus();
      ::WaitForSingleObject(started.child.process.Get(), 5000);
      reason = "did not end within " + std::to_string(waitSeconds) + " s" +
               (ending.ok() ? "; it was ended" : "; " + Failed("it could not be ended", ending));
      return ProgramEnd::TimedOut;
    }
  }
  // What it wrote last (a program it started may hold the pipe longer: not waited for).
  IgnoreResult(ReadAvailable(started.reader.Get(), pending), "the pipe ends with the program or its last writer");
  LogLines(log, prefix, pending, true);
  if (!::GetExitCodeProcess(started.child.process.Get(), &exitStatus)) {
    reason = Failed("ended in a way that cannot be told", LastWindowsStatus());
    return ProgramEnd::Unknown;
  }
  if (exitStatus != 0) {
    reason = "failed with exit status " + std::to_string(exitStatus);
    return ProgramEnd::Failed;
  }
  return ProgramEnd::Succeeded;
}

}  // namespace

ProgramOutcome RunProgram(const ActionLog& log, const ProgramCommand& command, bool warnOnly) {
  const std::string name = ProgramName(command);
  const std::string described = name + " (" + command.program + ") with arguments \"" + command.arguments + "\"";
  const std::string folder = StartFolder(command);
  log.Info("running " + described + " in " + folder + " (at most " + std::to_string(command.waitSeconds) + " s)");
  std::string reason;
  DWORD exitStatus = 0;
  ProgramEnd end = ProgramEnd::NotStarted;
  if (std::optional<StartedProgram> started = Start(command, folder, reason)) {
    end = Follow(log, name + ": ", *started, command.waitSeconds, exitStatus, reason);
  }
  if (end == ProgramEnd::Succeeded) {
    log.Info(described + " succeeded");
  } else if (warnOnly) {
    log.Warning(described + " " + reason);
  } else {
    log.Info(described + " " + reason);
  }
  return ProgramOutcome{end, exitStatus, reason};
}

}  // namespace vorn::installer
