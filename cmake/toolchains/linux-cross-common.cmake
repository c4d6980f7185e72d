# The part every cross toolchain for Linux shares: the compilers of the GNU triple
# DRAVOLIN_CROSS_TRIPLE, a static link (so that the program and the tests run under
# qemu-user, or natively for i686, with no target libraries), the target's root for
# libraries and headers, and qemu-user as the emulator when DRAVOLIN_CROSS_QEMU names one
# that is installed. Included by the toolchain file of each target, which sets
# CMAKE_SYSTEM_PROCESSOR, DRAVOLIN_CROSS_TRIPLE and, for a target that runs under an
# emulator, DRAVOLIN_CROSS_QEMU first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${DRAVOLIN_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DRAVOLIN_CROSS_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_FIND_ROOT_PATH /usr/${DRAVOLIN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(DRAVOLIN_CROSS_QEMU)
  find_program(DRAVOLIN_QEMU NAMES ${DRAVOLIN_CROSS_QEMU} ${DRAVOLIN_CROSS_QEMU}-static NO_CMAKE_FIND_ROOT_PATH)
  if(DRAVOLIN_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAVOLIN_QEMU})
  endif()
endif()
