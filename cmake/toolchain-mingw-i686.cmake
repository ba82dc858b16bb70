# 32-bit Windows: the shipping build. Its programs run here only under Wine's
# WoW64 through qemu-user (this kernel runs no 32-bit code): the windows-x64
# tests labelled x86 start them; see README.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
