#include "tests/end_to_end/ctl_driver.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "store/kernel_handle_win32.h"

namespace vorn::testing {
namespace {

// A temporary file the child writes one of its streams to; read and deleted
// by its owner. Files, not pipes: a child filling one pipe while the test
// reads the other cannot stall.
class CaptureFile {
 public:
  CaptureFile() {
    char folder[MAX_PATH] = {};
    char path[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    ::GetTempFileNameA(folder, "ctl", 0, path);
    path_ = path;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_.Reset(::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY, nullptr));
  }
  ~CaptureFile() {
    Close();
    ::DeleteFileA(path_.c_str());
  }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  HANDLE Handle() const { return handle_.Get(); }
  void Close() { handle_.Reset(); }
  std::string Text() const {
    std::ifstream file(path_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }

 private:
  std::string path_;
  UniqueFileHandle handle_;
};

std::string WinePath(std::string unixPath) {
  std::replace(unixPath.begin(), unixPath.end(), '/', '\\');
  return "Z:" + unixPath;  // Wine reaches the Unix root as drive Z:
}

}  // namespace

std::string CtlPath() {
  const char* chosen = std::getenv("VORN_CTL_UNDER_TEST");
  return WinePath(chosen != nullptr && *chosen != '\0' ? chosen : VORN_CTL_UNIX_PATH);
}

std::string ConfigProgramBesideCtl() {
  const std::string ctl = CtlPath();
  return ctl.substr(0, ctl.find_last_of('\\') + 1) + "VORNConfig.exe";
}

CtlRun RunCtl(const std::string& arguments, DWORD milliseconds) {
  CaptureFile out;
  CaptureFile err;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const UniqueFileHandle nothing(
      ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing.Get();
  startup.hStdOutput = out.Handle();
  startup.hStdError = err.Handle();
  std::string commandLine = "\"" + CtlPath() + "\"" + (arguments.empty() ? "" : " " + arguments);
  PROCESS_INFORMATION started{};
  CtlRun run;
  if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
    const OwnedProcess process(started);
    if (::WaitForSingleObject(process.process.Get(), milliseconds) == WAIT_OBJECT_0) {
      DWORD code = 0;
      ::GetExitCodeProcess(process.process.Get(), &code);
      run.exitCode = code;
    } else {
      ::TerminateProcess(process.process.Get(), 99);
      ::WaitForSingleObject(process.process.Get(), 5000);
    }
  }
  out.Close();
  err.Close();
  run.out = out.Text();
  run.err = err.Text();
  return run;
}

}  // namespace vorn::testing
