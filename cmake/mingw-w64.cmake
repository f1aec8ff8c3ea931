# Cross-builds a native 64-bit Windows zarv.exe with Debian's mingw-w64:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# Tests run the .exe files under wine, when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZARV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZARV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZARV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZARV_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZARV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ZARV_WINE NAMES wine wine64)
if(ZARV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZARV_WINE})
endif()
