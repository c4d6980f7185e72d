# Compiler settings shared by every target. The arithmetic is the product: nothing here
# may relax IEEE semantics (no -ffast-math, no -Ofast).

# Contracting a*b+c into a fused multiply-add would skip a rounding the design prescribes
# (docs/design.md, "Where values are rounded").
add_compile_options(-ffp-contract=off)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT EMSCRIPTEN)
  # Without it Clang folds and moves operations that must trap where they stand.
  # WebAssembly has no floating-point exceptions to keep in place (Clang warns that the
  # option is unsupported there): its arithmetic is the software x87's, integer code.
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

# Warnings and, for production code, no exceptions or RTTI: the code uses neither. Every
# target reads the build's arithmetic from the one generated header.
function(dravolin_production_target target)
  target_compile_options(${target} PRIVATE ${DRAVOLIN_WARNINGS} -fno-exceptions -fno-rtti)
  target_link_libraries(${target} PUBLIC dravolin_config)
endfunction()

# The headers of a folder that other folders may include, as "folder/header.h": each gets
# a forwarding header of that name under a directory of the target's own in the build
# tree, and the target exports that directory, and nothing else. A folder's other headers
# (its internal/ ones) are included from inside it by relative name, and nothing outside
# the folder reaches them but the tests and benchmarks, which see the whole source tree.
function(dravolin_public_headers target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header IN LISTS ARGN)
    file(CONFIGURE OUTPUT ${root}/${folder}/${header}
         CONTENT "// Generated: ${folder}/${header} for the folders outside ${folder}/.\n#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Tests and benchmarks: warnings, the build's arithmetic, and the whole source tree, so
# that a test can include what it tests, internal headers included.
function(dravolin_test_target target)
  target_compile_options(${target} PRIVATE ${DRAVOLIN_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE dravolin_config)
endfunction()

# The port layer's outside world for one binary: dravolin_platform_os, or a test's fake that
# defines the same functions. Named after the two parts that call into it, so that a
# static link resolves them; the time of day first, since a failed clock ends the run
# through the fault report's code.
function(dravolin_link_outside_world target world)
  target_link_libraries(${target} PRIVATE dravolin_platform_time dravolin_platform_process ${world})
endfunction()
