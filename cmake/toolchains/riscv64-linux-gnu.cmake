# Linux on 64-bit RISC-V, run under qemu-user. long double is IEEE binary128, in software.
# RISC-V has no floating-point traps at all: feenableexcept always fails (the linker says
# so), and the flag checkpoints carry the fault report (see platform/CMakeLists.txt).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(DRAVOLIN_CROSS_TRIPLE riscv64-linux-gnu)
set(DRAVOLIN_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
