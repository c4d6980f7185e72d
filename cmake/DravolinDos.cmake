# DOS: the program as MZ executables. The portable sources are built once per arithmetic
# (an "instance"): over the x87 unit (long double), and over the software x87 with no x87
# instruction at all. One executable holds both; its start-up probes for a unit and runs
# the instance that fits (platform/start_dos.cpp). With DRAVOLIN_SOFT_X87 it holds the
# software instance alone: the program of a machine without a coprocessor.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DRAVOLIN_DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/dos/dravolin_dos.ld)
set(DRAVOLIN_DOS_WRITE_MZ ${PROJECT_SOURCE_DIR}/cmake/dos/write_mz.py)

# The libraries the other targets link are built here only as instances, from their
# sources.
foreach(library dravolin_softx87 dravolin_kernel dravolin_measure dravolin_driver)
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

# dravolin_dos_instance(<name> <x87|software> <source>...): the driver, the measurement and
# the kernel, with the sources given (one of them defines main), over one arithmetic,
# combined into the object <name>.o. Its main becomes dravolin_main_<path>, and every
# other symbol it defines becomes local to it, so that two instances fit one executable
# and share the port layer. Its section groups go too (and -fno-gnu-unique keeps inline
# variables out of the unique binding, which objcopy cannot make local): an inline function or template
# that both instances define (complex_fft_over<SoftX87> among them) would otherwise be
# kept once for both, and the software path could run the copy compiled with x87
# instructions. The software instance also holds the software x87 and its
# trap, whose installer the port layer calls, and the float routines its code calls.
function(dravolin_dos_instance name path)
  dravolin_dos_sources(sources dravolin_driver dravolin_measure dravolin_kernel)
  if(path STREQUAL "software")
    dravolin_dos_sources(software dravolin_softx87)
    list(APPEND sources ${software} ${PROJECT_SOURCE_DIR}/platform/fault_soft_x87.cpp
         ${PROJECT_SOURCE_DIR}/platform/soft_float_dos.cpp)
  endif()
  add_library(${name}_objects OBJECT ${sources} ${ARGN})
  dravolin_production_target(${name}_objects)
  if(path STREQUAL "software")
    target_compile_definitions(${name}_objects PRIVATE DRAVOLIN_SOFT_X87)
    target_compile_options(${name}_objects PRIVATE ${DRAVOLIN_DOS_NO_X87_OPTIONS})
  endif()
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_LINKER} -m elf_i386 -r -o ${object}.all $<TARGET_OBJECTS:${name}_objects>
    COMMAND ${CMAKE_OBJCOPY} --redefine-sym main=dravolin_main_${path} ${object}.all ${object}.named
    COMMAND ${CMAKE_OBJCOPY} -R .group -G dravolin_main_${path} -G _Z21install_soft_x87_trapv ${object}.named
            ${object}
    DEPENDS ${name}_objects $<TARGET_OBJECTS:${name}_objects>
    COMMENT "Combining the ${path} instance ${name}"
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

# dravolin_dos_executable(<FILE.EXE> <instance>...): the instances and the port layer,
# linked, then written as an MZ executable at the top of the build tree.
function(dravolin_dos_executable exe)
  string(REGEX REPLACE "\\.EXE$" "" stem ${exe})
  set(elf ${stem}_elf)
  set(objects "")
  foreach(instance ${ARGN})
    list(APPEND objects ${CMAKE_CURRENT_BINARY_DIR}/${instance}.o)
  endforeach()
  set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
  add_executable(${elf} ${objects})
  target_link_libraries(${elf} PRIVATE dravolin_platform_dos)
  target_link_options(${elf} PRIVATE -Wl,-T,${DRAVOLIN_DOS_LINKER_SCRIPT} -Wl,--gc-sections -Wl,-u,dos_start)
  set_target_properties(${elf} PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS ${DRAVOLIN_DOS_LINKER_SCRIPT})
  add_custom_command(TARGET ${elf} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${DRAVOLIN_DOS_WRITE_MZ} $<TARGET_FILE:${elf}> ${PROJECT_BINARY_DIR}/${exe}
    VERBATIM)
endfunction()

if(DRAVOLIN_SOFT_X87)
  dravolin_dos_instance(dravolin_software software ${PROJECT_SOURCE_DIR}/driver/main.cpp)
  dravolin_dos_executable(DRAVOLIN.EXE dravolin_software)
else()
  dravolin_dos_instance(dravolin_x87 x87 ${PROJECT_SOURCE_DIR}/driver/main.cpp)
  dravolin_dos_instance(dravolin_software software ${PROJECT_SOURCE_DIR}/driver/main.cpp)
  dravolin_dos_executable(DRAVOLIN.EXE dravolin_x87 dravolin_software)
endif()
