# Linux on IBM Z (s390x), run under qemu-user: the big-endian target, where every byte
# order assumption shows. long double is IEEE binary128, in software.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DRAVOLIN_CROSS_TRIPLE s390x-linux-gnu)
set(DRAVOLIN_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
