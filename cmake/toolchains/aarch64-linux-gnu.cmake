# Linux on 64-bit ARM, run under qemu-user. long double is IEEE binary128, in software.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DRAVOLIN_CROSS_TRIPLE aarch64-linux-gnu)
set(DRAVOLIN_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
