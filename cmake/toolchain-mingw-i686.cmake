# 32-bit Windows: the shipping build. Built and linked here, never run (this
# kernel runs no 32-bit code).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
