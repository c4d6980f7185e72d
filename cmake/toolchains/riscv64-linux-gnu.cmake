# Linux on 64-bit RISC-V, run under qemu-user. long double is IEEE binary128, in software.
# RISC-V has no floating-point traps at all: feenableexcept always fails (the linker says
# so), and the flag checkpoints carry the fault report (see platform/CMakeLists.txt).
# Linked statically, so qemu needs no target libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_C_COMPILER riscv64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_FIND_ROOT_PATH /usr/riscv64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(DRAVOLIN_QEMU NAMES qemu-riscv64 qemu-riscv64-static NO_CMAKE_FIND_ROOT_PATH)
if(DRAVOLIN_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAVOLIN_QEMU})
endif()
