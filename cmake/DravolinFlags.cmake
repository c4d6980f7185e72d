# Compiler settings shared by every target. The arithmetic is the product: nothing here
# may relax IEEE semantics (no -ffast-math, no -Ofast).

# Contracting a*b+c into a fused multiply-add would skip a rounding the design prescribes
# (docs/design.md, "Where values are rounded").
add_compile_options(-ffp-contract=off)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Without it Clang folds and moves operations that must trap where they stand.
  add_compile_options(-ffp-exception-behavior=strict)
endif()

# Options for the transform kernel, about speed only: its results are the same bits with or
# without them (the differential test compares it with the literal transcription).
# - GCC's SLP vectorizer pairs two neighbouring x87 results into one vector store, which
#   sends every pair through the stack.
# - Clang's strict (and maytrap) exception modes wait (fwait) after nearly every x87
#   operation. The kernel needs no precise fault point, only that no fault is invented
#   or lost, and Clang's default mode keeps both there: every result is stored, so none
#   is dropped as dead; the only conditional arithmetic (1/n, the sign of s) cannot trap;
#   nothing trapping is constant. The caller's checkpoint after each call is where a
#   fault surfaces, and the fault death tests run through the kernel.
set(DRAVOLIN_KERNEL_SPEED_OPTIONS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(DRAVOLIN_KERNEL_SPEED_OPTIONS -fno-tree-slp-vectorize)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(DRAVOLIN_KERNEL_SPEED_OPTIONS -ffp-exception-behavior=ignore)
endif()

# 32-bit x86: the build must run on any i686, x87 alone, so its float arithmetic runs on
# the x87 too, each float sum of a butterfly a load, an x87 operation and a store. Most
# such processors have SSE2, where a float sum is one instruction and a 64-bit move one
# register: a second instance of the kernel is built with SSE2 and SSE float arithmetic
# (kernel/complex_fft_sse2.cpp), and complex_fft picks it at run time. Its extended values
# are long double on the x87 as before, and its float operations give the same bits (the
# differential test runs both). Not for the software x87 build, which is about no
# coprocessor at all, nor for DOS, whose processors have no SSE.
set(DRAVOLIN_KERNEL_SSE2_CLONE OFF)
set(DRAVOLIN_KERNEL_SSE2_OPTIONS "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i.86$" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT DRAVOLIN_SOFT_X87 AND NOT DRAVOLIN_DOS)
  set(DRAVOLIN_KERNEL_SSE2_CLONE ON)
  set(DRAVOLIN_KERNEL_SSE2_OPTIONS -msse2 -mfpmath=sse)
endif()

# Options that give back the compiler's default floating-point exception behaviour, for
# the benchmarks' copy of the transcription built as a plain program would be: strict
# mode would make it pay for waits that no ordinary build has. Empty where the project
# changes nothing (GCC).
set(DRAVOLIN_PLAIN_FP_OPTIONS "")
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(DRAVOLIN_PLAIN_FP_OPTIONS -ffp-exception-behavior=ignore)
endif()

# The warnings every target of ours is built with.
set(DRAVOLIN_WARNINGS -Wall -Wextra)
if(DRAVOLIN_WARNINGS_AS_ERRORS)
  list(APPEND DRAVOLIN_WARNINGS -Werror)
endif()

# Warnings and, for production code, no exceptions or RTTI: the code uses neither.
function(dravolin_production_target target)
  target_compile_options(${target} PRIVATE ${DRAVOLIN_WARNINGS} -fno-exceptions -fno-rtti)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# The port layer's outside world for one binary: dravolin_platform_os, or a test's fake that
# defines the same functions. Named after the two parts that call into it, so that a
# static link resolves them; the time of day first, since a failed clock ends the run
# through the fault report's code.
function(dravolin_link_outside_world target world)
  target_link_libraries(${target} PRIVATE dravolin_platform_time dravolin_platform_process ${world})
endfunction()
