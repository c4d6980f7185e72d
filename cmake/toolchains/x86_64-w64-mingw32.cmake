# Windows on x86-64 with MinGW-w64, run under Wine. Linked statically, so that Wine
# needs none of MinGW's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)  # posix threads: std::mutex for GoogleTest
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(DRAVOLIN_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
# Wine's own messages off (its err: and fixme: lines, about devices the tests never use),
# for the build's test discovery as for ctest, unless WINEDEBUG was set when configuring.
if(DRAVOLIN_WINE)
  if(DEFINED ENV{WINEDEBUG})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAVOLIN_WINE})
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all ${DRAVOLIN_WINE})
  endif()
endif()
