# DOS: a small-model MZ executable of 16-bit code for an 80386 or later, built with the
# i686 cross compiler's -m16 and binutils. -m16 code needs a 386; a build for a real
# 80286 would need a 16-bit compiler.
#
# The code is freestanding: no C library and no libgcc (32-bit code, which real mode
# would misdecode); the port layer gives the few routines the compiler calls. The link
# goes to ELF with our linker script (so that --gc-sections works), and
# platform/dos/write_mz.py writes the MZ executable from it
# (platform/dos/executables.cmake).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(DRAVOLIN_DOS ON)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LINKER i686-linux-gnu-ld)
set(CMAKE_OBJCOPY i686-linux-gnu-objcopy)
# The compiler checks cannot link a freestanding program.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -fno-math-errno: the x87's square root is one instruction, with no errno to set;
# nothing about the arithmetic changes. -fno-threadsafe-statics: one thread, no guards.
# -fno-optimize-sibling-calls: a tail call would be a 16-bit relative jump, which the
# linker refuses across more than 32 KB although the segment wraps; a call is 32-bit.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-pic -fno-pie -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics -fno-math-errno \
-ffunction-sections -fdata-sections -fno-optimize-sibling-calls -fno-gnu-unique -DDRAVOLIN_DOS")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static")
