# Linux on 32-bit x86: float and double arithmetic run on the x87 unit too. It runs
# natively on an x86-64 host, so it needs no emulator.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DRAVOLIN_CROSS_TRIPLE i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
# 64-bit time_t (glibc 2.34 and later; Debian 12's cross glibc is 2.36): a 32-bit one
# wraps on 2038-01-19, and the wall-clock anchor with it. glibc allows it only with
# 64-bit file offsets.
set(CMAKE_C_FLAGS_INIT "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
