# Linux on 64-bit POWER, little-endian, run under qemu-user. long double is IBM's
# double-double there (a pair of doubles, 106 bits, no x87 range), so the build computes
# in the software x87 like every non-x86 target; binary128 is __float128.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(DRAVOLIN_CROSS_TRIPLE powerpc64le-linux-gnu)
set(DRAVOLIN_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
