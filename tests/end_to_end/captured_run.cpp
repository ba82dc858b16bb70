/*
 * Starts a program with its standard output and error going to two temporary files, waits for it
 * within a limit, and returns its exit status and both texts. The files are read only after the
 * child has ended or the kill has been waited for, and are deleted when RunCaptured returns.
 */
#include "tests/end_to_end/captured_run.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/kernel_handle_win32.h"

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
    ::GetTempFileNameA(folder, "run", 0, path);
    path_ = path;
    // TRUE makes the handle inheritable; without it the child could not write to the file.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_.Reset(::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY, nullptr));
  }
  ~CaptureFile() {
    // The file was opened without delete sharing, so the handle must be closed before the
    // deletion.
    handle_.Reset();
    ::DeleteFileA(path_.c_str());
  }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  HANDLE Handle() const { return handle_.Get(); }
  // What the child wrote, once it has ended.
  std::string Text() {
    // Handle() is no longer usable after this, so call Text() last.
    handle_.Reset();
    std::ifstream file(path_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }

 private:
  std::string path_;
  UniqueFileHandle handle_;
};

}  // namespace

CapturedRun RunCaptured(const std::string& program, const std::string& arguments, DWORD milliseconds) {
  CaptureFile out;
  CaptureFile err;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Reading from NUL gives end of file at once, so a child that reads its input does not wait for
  // a keyboard.
  const UniqueFileHandle nothing(
      ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing.Get();
  startup.hStdOutput = out.Handle();
  startup.hStdError = err.Handle();
  // Quotes keep a path with blanks in one piece: C:\a b\x.exe with /m becomes "C:\a b\x.exe" /m.
  // The arguments go through as given, so the caller quotes them.
  std::string commandLine = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
  PROCESS_INFORMATION info{};
  CapturedRun run;
  if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    const OwnedProcess process(info);
    // After a time-out the status stays without a value, not 99. A program that could not be
    // started also has none, with both texts empty.
    if (::WaitForSingleObject(process.process.Get(), milliseconds) == WAIT_OBJECT_0) {
      DWORD code = 0;
      ::GetExitCodeProcess(process.process.Get(), &code);
      run.exitCode = code;
    } else {
      ::TerminateProcess(process.process.Get(), 99);
      ::WaitForSingleObject(process.process.Get(), 5000);
    }
  }
  run.out = out.Text();
  run.err = err.Text();
  return run;
}

}  // namespace vorn::testing
