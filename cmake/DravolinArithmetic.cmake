# Which arithmetic the build computes in, decided here once and written to one generated
# header, config/arithmetic.h, that every file of the project reads (tests and benchmarks
# included) through the dravolin_config target. The header checks that the compiler
# agrees with what is decided here, so a file built with other options fails to compile
# instead of computing in another type.
#
# Two questions, answered separately:
# - Does the target have an x87 at all? DRAVOLIN_TARGET_HAS_X87: an x86 processor whose
#   x87 unit code can reach (the assembly of the x87 oracle in the tests needs no more).
#   A DOS machine without a coprocessor is such a target too, with no x87 at run time.
# - Does this build compute on it? DRAVOLIN_COMPUTES_ON_X87: the program's Extended is
#   long double on the x87. That needs long double to be the x87's format
#   (DRAVOLIN_LONG_DOUBLE_IS_X87: not under -mlong-double-64 or on Windows with MSVC's
#   conventions) and the build not asking for the software x87 (DRAVOLIN_SOFT_X87).
#   Otherwise Extended is SoftX87, the same format in software, and the same bits.
#
# A build that picks the arithmetic at run time (DOS, with or without a coprocessor)
# answers the second question both ways, once per instance of the whole program: the
# answer decided here (computes on the x87) for the x87 instance, and a second generated
# header in which it does not for the software instance (at the end of this file, and
# read by platform/dos/executables.cmake); the start-up runs one of them after a probe
# for the unit.
include(CheckCXXSourceCompiles)

function(dravolin_probe result source)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)  # compiled only: no target libraries
  check_cxx_source_compiles("${source}" ${result})
  if(${result})
    set(${result} 1 PARENT_SCOPE)
  else()
    set(${result} 0 PARENT_SCOPE)
  endif()
endfunction()

dravolin_probe(DRAVOLIN_TARGET_HAS_X87 [[
#if !(defined(__i386__) || defined(__x86_64__)) || !(defined(__GNUC__) || defined(__clang__))
#error not an x86 target that takes x87 assembly
#endif
void probe() { __asm__ volatile("fninit"); }
]])
dravolin_probe(DRAVOLIN_LONG_DOUBLE_IS_X87 [[
#include <cfloat>
#if !(defined(__i386__) || defined(__x86_64__))
#error not x86
#endif
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "long double is not the x87 format");
]])
dravolin_probe(DRAVOLIN_LONG_DOUBLE_IS_BINARY128 [[
#include <cfloat>
static_assert(LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384, "long double is not binary128");
]])

if(DRAVOLIN_LONG_DOUBLE_IS_X87 AND NOT DRAVOLIN_SOFT_X87)
  set(DRAVOLIN_COMPUTES_ON_X87 1)
else()
  set(DRAVOLIN_COMPUTES_ON_X87 0)
endif()

# 32-bit x86: a second instance of the kernel for processors with SSE2, which complex_fft
# picks at run time (why, and why its bits are the same: docs/design.md, "The unit that
# does a float step"). Not for the software x87 build, which is about no coprocessor at
# all, nor for DOS, whose processors have no SSE.
set(DRAVOLIN_KERNEL_SSE2_CLONE 0)
set(DRAVOLIN_KERNEL_SSE2_OPTIONS "")
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND DRAVOLIN_TARGET_HAS_X87 AND NOT DRAVOLIN_SOFT_X87 AND NOT DRAVOLIN_DOS)
  set(DRAVOLIN_KERNEL_SSE2_CLONE 1)
  set(DRAVOLIN_KERNEL_SSE2_OPTIONS -msse2 -mfpmath=sse)
endif()

# Three features of the target that the core's code asks about, each named for what it is:
# - DRAVOLIN_NO_THREAD_LOCAL: the program has one thread and no thread pointer to reach a
#   thread_local through (DOS's 16-bit code), so the software x87's sticky flags are a
#   plain global there.
# - DRAVOLIN_SIZE_BEFORE_SPEED: the code must fit in one 64 KB segment (DOS), so the
#   software x87 lets the compiler choose what to inline instead of forcing its inline
#   paths in everywhere.
# - DRAVOLIN_TANGENT_FROM_FPTAN: no C library's tanl (the freestanding DOS program): the
#   x87's partial tangent is FPTAN itself, whose result is a ratio of two values.
set(DRAVOLIN_NO_THREAD_LOCAL 0)
set(DRAVOLIN_SIZE_BEFORE_SPEED 0)
set(DRAVOLIN_TANGENT_FROM_FPTAN 0)
if(DRAVOLIN_DOS)
  set(DRAVOLIN_NO_THREAD_LOCAL 1)
  set(DRAVOLIN_SIZE_BEFORE_SPEED 1)
  set(DRAVOLIN_TANGENT_FROM_FPTAN 1)
endif()

# The software x87's instance of the kernel runs its twiddled butterflies and twiddle
# recurrence fused (softx87/internal/butterfly.h), the separate operations kept for the
# cases the fused forms do not take. DOS too: there the software instance has no float
# unit, and the fused butterfly's float steps are computed in integer arithmetic
# (butterfly.h, under _SOFT_FLOAT), far faster than the separate operations; both DOS
# executables keep their code in one 64 KB segment with it (the build prints the sizes).
# DRAVOLIN_SOFTX87_SEPARATE keeps the separate operations everywhere: the build that
# tells a difference of the fused forms from one of the separate operations
# (docs/developing.md).
option(DRAVOLIN_SOFTX87_SEPARATE
       "The software x87's kernel by its separate operations alone, its butterflies never fused" OFF)
if(DRAVOLIN_SOFTX87_SEPARATE)
  set(DRAVOLIN_SOFTX87_FUSED 0)
else()
  set(DRAVOLIN_SOFTX87_FUSED 1)
endif()

# The software x87 without the x86-64 assembly and with the product from 32-bit halves:
# the native build of what the WebAssembly build computes (bench/compare_builds.py).
option(DRAVOLIN_SOFTX87_PORTABLE "The software x87 in portable C++ alone, its products from 32-bit halves" OFF)
if(DRAVOLIN_SOFTX87_PORTABLE)
  set(DRAVOLIN_SOFTX87_PORTABLE 1)
else()
  set(DRAVOLIN_SOFTX87_PORTABLE 0)
endif()

message(STATUS "dravolin: x87 on the target: ${DRAVOLIN_TARGET_HAS_X87}; computes on it: "
               "${DRAVOLIN_COMPUTES_ON_X87}; SSE2 kernel instance: ${DRAVOLIN_KERNEL_SSE2_CLONE}; "
               "fused software butterfly: ${DRAVOLIN_SOFTX87_FUSED}")

set(DRAVOLIN_CONFIG_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/dravolin_config)
configure_file(${PROJECT_SOURCE_DIR}/config/arithmetic.h.in
               ${DRAVOLIN_CONFIG_INCLUDE_DIR}/config/arithmetic.h @ONLY)
add_library(dravolin_config INTERFACE)
target_include_directories(dravolin_config INTERFACE ${DRAVOLIN_CONFIG_INCLUDE_DIR})

# The second answer of a build that runs either arithmetic (DOS): the header of its
# software instance, the same but for computing on the x87 (no) and, with that, no SSE2
# instance of the kernel. The DOS build's software instance reads it in place of the first
# (platform/dos/executables.cmake).
if(DRAVOLIN_DOS)
  set(DRAVOLIN_SOFTWARE_CONFIG_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/dravolin_config_software)
  function(dravolin_write_software_config)
    set(DRAVOLIN_COMPUTES_ON_X87 0)
    set(DRAVOLIN_KERNEL_SSE2_CLONE 0)
    configure_file(${PROJECT_SOURCE_DIR}/config/arithmetic.h.in
                   ${DRAVOLIN_SOFTWARE_CONFIG_INCLUDE_DIR}/config/arithmetic.h @ONLY)
  endfunction()
  dravolin_write_software_config()
endif()
