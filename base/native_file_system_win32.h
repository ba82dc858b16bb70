#pragma once
// Reading a 64-bit program's files from a 32-bit one.
//
// A 32-bit program on 64-bit Windows sees System32 redirected to SysWOW64, so
// "C:\Windows\System32\x.dll" names the 32-bit file there. The 64-bit view's
// driver libraries are the files 64-bit clients load: a scope of this class
// turns the redirection off on the calling thread for exactly those reads.

namespace vorn {

class NativeFileSystemScope {
 public:
  // Turns redirection off when `wanted`; where there is none to turn off (a
  // 64-bit program, 32-bit Windows) it changes nothing.
  explicit NativeFileSystemScope(bool wanted);
  ~NativeFileSystemScope();
  NativeFileSystemScope(const NativeFileSystemScope&) = delete;
  NativeFileSystemScope& operator=(const NativeFileSystemScope&) = delete;

 private:
  void* previous_ = nullptr;
  bool disabled_ = false;
};

}  // namespace vorn
