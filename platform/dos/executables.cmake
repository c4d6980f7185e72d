# DOS: the program as MZ executables, built from two instances of the portable sources,
# one per arithmetic (README.md, "One program, two instances", says how and why).
# Included from the top-level CMakeLists.txt, after the libraries whose sources it takes;
# the test programs (tests/dos/) are made with its functions.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DRAVOLIN_DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/platform/dos/link_small_model.ld)
set(DRAVOLIN_DOS_WRITE_MZ ${PROJECT_SOURCE_DIR}/platform/dos/write_mz.py)

# The libraries the other targets link are built here only as instances, from their
# sources.
foreach(library dravolin_softx87 dravolin_kernel dravolin_kernel_variants dravolin_measure dravolin_format
                dravolin_start dravolin_driver dravolin_check_inputs dravolin_check_core)
  set_target_properties(${library} PROPERTIES EXCLUDE_FROM_ALL ON)
endforeach()

# The absolute paths of the named libraries' sources.
function(dravolin_dos_sources out)
  set(all "")
  foreach(library ${ARGN})
    get_target_property(directory ${library} SOURCE_DIR)
    get_target_property(sources ${library} SOURCES)
    foreach(source ${sources})
      if(NOT IS_ABSOLUTE ${source})
        set(source ${directory}/${source})
      endif()
      list(APPEND all ${source})
    endforeach()
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# dravolin_dos_core(<x87|software>): the driver, the programs' shared start (start/), the
# formatter, the measurement, the kernel and the software x87 (whose trap the start sets
# on either path) over one arithmetic, built once for every program of that path. The
# software core also holds the float routines its code calls.
function(dravolin_dos_core path)
  dravolin_dos_sources(sources dravolin_driver dravolin_start dravolin_format dravolin_measure dravolin_kernel dravolin_softx87)
  if(path STREQUAL "software")
    list(APPEND sources ${PROJECT_SOURCE_DIR}/platform/dos/soft_float_softx87_dos.cpp)
  endif()
  add_library(dravolin_dos_core_${path} OBJECT ${sources})
  dravolin_dos_path_options(dravolin_dos_core_${path} ${path})
endfunction()

# The folders' headers as the driver sees them, the arithmetic of the path and, on the
# software path, no x87 code of the compiler's. The x87 path's arithmetic is the build's
# own (config/arithmetic.h: computes on the x87); the software path reads a second
# header, generated here, in which it does not.
function(dravolin_dos_path_options target path)
  dravolin_production_target(${target})
  target_link_libraries(${target} PRIVATE dravolin_driver dravolin_start dravolin_format)
  if(path STREQUAL "software")
    target_include_directories(${target} BEFORE PRIVATE ${DRAVOLIN_SOFTWARE_CONFIG_INCLUDE_DIR})
    target_compile_options(${target} PRIVATE ${DRAVOLIN_DOS_NO_X87_OPTIONS})
  endif()
endfunction()

# dravolin_dos_instance(<name> <x87|software> <source>...): the core of the path with the
# sources given (one of them defines main), combined into the object <name>.o. Its main
# becomes dravolin_main_<path>, and every other symbol it defines becomes local to it, so
# that two instances fit one executable and share the port layer. Its section groups go
# too (and -fno-gnu-unique keeps inline variables out of the unique binding, which
# objcopy cannot make local): an inline function or template that both instances define
# (complex_fft_over<SoftX87> among them) would otherwise be kept once for both, and the
# software path could run the copy compiled with x87 instructions.
#
# An instance may keep more of its symbols global, for the other instance to call: the
# caller names them in the variable <name>_EXPORTS.
function(dravolin_dos_instance name path)
  set(exports "")
  foreach(symbol IN LISTS ${name}_EXPORTS)
    list(APPEND exports -G ${symbol})
  endforeach()
  add_library(${name}_entry OBJECT ${ARGN})
  dravolin_dos_path_options(${name}_entry ${path})
  target_include_directories(${name}_entry PRIVATE ${PROJECT_SOURCE_DIR})  # tests' sources too
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_LINKER} -m elf_i386 -r -o ${object}.all $<TARGET_OBJECTS:${name}_entry>
            $<TARGET_OBJECTS:dravolin_dos_core_${path}>
    COMMAND ${CMAKE_OBJCOPY} --redefine-sym main=dravolin_main_${path} ${object}.all ${object}.named
    COMMAND ${CMAKE_OBJCOPY} -R .group -G dravolin_main_${path} ${exports} ${object}.named
            ${object}
    DEPENDS ${name}_entry dravolin_dos_core_${path} $<TARGET_OBJECTS:${name}_entry>
            $<TARGET_OBJECTS:dravolin_dos_core_${path}>
    COMMENT "Combining the ${path} instance ${name}"
    COMMAND_EXPAND_LISTS VERBATIM)
  # One target runs the command, which executables of several instances wait for: two
  # of them running it at once would write the same files.
  add_custom_target(${name} DEPENDS ${object})
endfunction()

# dravolin_dos_executable(<[dir/]FILE.EXE> <instance>...): the instances and the port
# layer, linked, then written as an MZ executable under the top of the build tree.
function(dravolin_dos_executable exe)
  get_filename_component(stem ${exe} NAME_WE)
  get_filename_component(directory ${PROJECT_BINARY_DIR}/${exe} DIRECTORY)
  file(MAKE_DIRECTORY ${directory})
  set(elf ${stem}_elf)
  set(objects "")
  foreach(instance ${ARGN})
    list(APPEND objects ${CMAKE_CURRENT_BINARY_DIR}/${instance}.o)
  endforeach()
  set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
  add_executable(${elf} ${objects})
  target_link_libraries(${elf} PRIVATE dravolin_platform_dos)
  add_dependencies(${elf} ${ARGN})
  target_link_options(${elf} PRIVATE -Wl,-T,${DRAVOLIN_DOS_LINKER_SCRIPT} -Wl,--gc-sections -Wl,-u,dos_start
                      -Wl,--build-id=none)
  set_target_properties(${elf} PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS ${DRAVOLIN_DOS_LINKER_SCRIPT})
  add_custom_command(TARGET ${elf} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${DRAVOLIN_DOS_WRITE_MZ} $<TARGET_FILE:${elf}> ${PROJECT_BINARY_DIR}/${exe}
    VERBATIM)
endfunction()

set(DRAVOLIN_MAIN ${PROJECT_SOURCE_DIR}/driver/main.cpp)
dravolin_dos_core(software)
dravolin_dos_instance(dravolin_software software ${DRAVOLIN_MAIN})
if(DRAVOLIN_SOFT_X87)
  dravolin_dos_executable(DRAVOLIN.EXE dravolin_software)
else()
  dravolin_dos_core(x87)
  dravolin_dos_instance(dravolin_x87 x87 ${DRAVOLIN_MAIN})
  dravolin_dos_executable(DRAVOLIN.EXE dravolin_x87 dravolin_software)
endif()

# The companion check, DRAVCHK.EXE (check/). The check itself runs in the software
# instance, which has no x87 instruction; on a machine with a unit the x87 instance sets
# up the x87 and calls it there (dravolin_check, kept global for that), with its x87 side:
# the kernel, the probes and FPTAN on the unit (check/x87_side.cpp). Without a unit the
# software instance runs alone and holds the software x87 to the built-in hashes. Two
# arrays of 2048 points at most, 32 KB, beside the data segment's own.
dravolin_dos_sources(DRAVOLIN_DOS_CHECK_SOURCES dravolin_check_inputs dravolin_check_core)
list(APPEND DRAVOLIN_DOS_CHECK_SOURCES ${PROJECT_SOURCE_DIR}/check/main.cpp)
set(dravolin_check_software_EXPORTS dravolin_check)
dravolin_dos_instance(dravolin_check_software software ${DRAVOLIN_DOS_CHECK_SOURCES})
target_compile_definitions(dravolin_check_software_entry PRIVATE DRAVOLIN_CHECK_MAX_POINTS=2048)
target_include_directories(dravolin_check_software_entry PRIVATE ${DRAVOLIN_CHECK_GENERATED_DIR})
if(DRAVOLIN_SOFT_X87)
  dravolin_dos_executable(DRAVCHK.EXE dravolin_check_software)
else()
  dravolin_dos_instance(dravolin_check_x87 x87 ${PROJECT_SOURCE_DIR}/check/main.cpp
                        ${PROJECT_SOURCE_DIR}/check/x87_side.cpp ${PROJECT_SOURCE_DIR}/check/x87_unit.cpp)
  dravolin_dos_executable(DRAVCHK.EXE dravolin_check_x87 dravolin_check_software)
  # For the tests (tests/dos/): the software instance alone, which runs where DOSBox has
  # its FPU, as on a machine without one.
  dravolin_dos_executable(tests/DRAVCHKS.EXE dravolin_check_software)
endif()

# The boot floppy that runs both with no DOS (boot/).
include(${CMAKE_CURRENT_LIST_DIR}/boot/boot.cmake)

# The package, DRAVOLIN.ZIP (cpack -G ZIP in the build tree): the program, the check, the
# boot floppy and the DOS user's guide (docs/DRAVOLIN-DOS.TXT) as DRAVOLIN.TXT, the name
# the banner gives, with DOS's line ends.
set(DRAVOLIN_DOS_GUIDE ${PROJECT_SOURCE_DIR}/docs/DRAVOLIN-DOS.TXT)
file(READ ${DRAVOLIN_DOS_GUIDE} DRAVOLIN_GUIDE)
string(REPLACE "\n" "\r\n" DRAVOLIN_GUIDE "${DRAVOLIN_GUIDE}")
file(WRITE ${PROJECT_BINARY_DIR}/package/DRAVOLIN.TXT "${DRAVOLIN_GUIDE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DRAVOLIN_DOS_GUIDE})
install(FILES ${PROJECT_BINARY_DIR}/DRAVOLIN.EXE ${PROJECT_BINARY_DIR}/DRAVCHK.EXE
              ${PROJECT_BINARY_DIR}/package/DRAVOLIN.TXT DESTINATION .)
if(DRAVOLIN_BOOT_FLOPPY)
  install(FILES ${PROJECT_BINARY_DIR}/DRAVBOOT.IMG DESTINATION .)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dravolin)
set(CPACK_PACKAGE_VENDOR "The Dravolin team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME DRAVOLIN)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_FILE_EXTENSION ZIP)  # the name DOS shows (CMake 3.25)
include(CPack)
