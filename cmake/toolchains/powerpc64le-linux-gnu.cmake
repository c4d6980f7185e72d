# Linux on 64-bit POWER, little-endian, run under qemu-user. long double is IBM's
# double-double there (a pair of doubles, 106 bits, no x87 range), so the build computes
# in the software x87 like every non-x86 target; binary128 is __float128.
# Linked statically, so qemu needs no target libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_C_COMPILER powerpc64le-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_FIND_ROOT_PATH /usr/powerpc64le-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(DRAVOLIN_QEMU NAMES qemu-ppc64le qemu-ppc64le-static NO_CMAKE_FIND_ROOT_PATH)
if(DRAVOLIN_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAVOLIN_QEMU})
endif()
