# DOS: the program as MZ executables. The portable sources are built once per arithmetic
# (an "instance"): over the x87 unit (long double), and over the software x87 with no x87
# instruction at all. One executable holds both; its start-up probes for a unit and runs
# the instance that fits (start_mz.cpp). With DRAVOLIN_SOFT_X87 it holds the
# software instance alone: the program of a machine without a coprocessor.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DRAVOLIN_DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/platform/dos/link_small_model.ld)
set(DRAVOLIN_DOS_WRITE_MZ ${PROJECT_SOURCE_DIR}/platform/dos/write_mz.py)

set(DRAVOLIN_DOS_SOFTWARE_CONFIG_DIR ${PROJECT_BINARY_DIR}/include/dravolin_config_software)
function(dravolin_dos_software_config)
  set(DRAVOLIN_COMPUTES_ON_X87 0)
  set(DRAVOLIN_KERNEL_SSE2_CLONE 0)
  configure_file(${PROJECT_SOURCE_DIR}/config/arithmetic.h.in
                 ${DRAVOLIN_DOS_SOFTWARE_CONFIG_DIR}/config/arithmetic.h @ONLY)
endfunction()
dravolin_dos_software_config()

# The libraries the other targets link are built here only as instances, from their
# sources.
foreach(library dravolin_softx87 dravolin_kernel dravolin_kernel_variants dravolin_measure dravolin_format
                dravolin_driver)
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

# dravolin_dos_core(<x87|software>): the driver, the formatter, the measurement, the
# kernel and the software x87 (whose trap the driver sets on either path) over one
# arithmetic, built once for every program of that path. The software core also holds the float routines its
# code calls.
function(dravolin_dos_core path)
  dravolin_dos_sources(sources dravolin_driver dravolin_format dravolin_measure dravolin_kernel dravolin_softx87)
  if(path STREQUAL "software")
    list(APPEND sources ${PROJECT_SOURCE_DIR}/platform/dos/soft_float_softx87.cpp)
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
  target_link_libraries(${target} PRIVATE dravolin_driver dravolin_format)
  if(path STREQUAL "software")
    target_include_directories(${target} BEFORE PRIVATE ${DRAVOLIN_DOS_SOFTWARE_CONFIG_DIR})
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
function(dravolin_dos_instance name path)
  add_library(${name}_entry OBJECT ${ARGN})
  dravolin_dos_path_options(${name}_entry ${path})
  target_include_directories(${name}_entry PRIVATE ${PROJECT_SOURCE_DIR})  # tests' sources too
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_LINKER} -m elf_i386 -r -o ${object}.all $<TARGET_OBJECTS:${name}_entry>
            $<TARGET_OBJECTS:dravolin_dos_core_${path}>
    COMMAND ${CMAKE_OBJCOPY} --redefine-sym main=dravolin_main_${path} ${object}.all ${object}.named
    COMMAND ${CMAKE_OBJCOPY} -R .group -G dravolin_main_${path} ${object}.named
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

# Test programs of the software path, which DOSBox computes exactly (its FPU computes in
# double precision and raises no exception): the kernel hashes, the program whose
# transform overflows in the timed loop, the one that asks to stop there as Ctrl+C and
# Ctrl+Break do, and the screen reader that shows what a program wrote to standard error.
set(DRAVOLIN_DOS_TESTS ${PROJECT_SOURCE_DIR}/tests)
dravolin_dos_instance(dravolin_fault_run software ${DRAVOLIN_DOS_TESTS}/fault_run.cpp)
dravolin_dos_executable(tests/FAULTRUN.EXE dravolin_fault_run)
if(NOT DRAVOLIN_SOFT_X87)
  # The same on the x87 path, which DOSBox's FPU runs with no flag raised: only the
  # check of the values the run keeps can stop it there.
  dravolin_dos_instance(dravolin_fault_run_x87 x87 ${DRAVOLIN_DOS_TESTS}/fault_run.cpp)
  dravolin_dos_executable(tests/FAULTX87.EXE dravolin_fault_run_x87 dravolin_fault_run)
endif()
# The kernel's output bits case by case, held to the file the hardware x87 wrote: the
# software path's bits on DOS. 4096 points at most, 32 KB, which the data segment leaves
# room for (8192 would be all of it).
set(DRAVOLIN_DOS_HASH_MAX_POINTS 4096)
dravolin_dos_instance(dravolin_kernel_hashes software ${DRAVOLIN_DOS_TESTS}/kernel_hashes.cpp)
target_compile_definitions(dravolin_kernel_hashes_entry PRIVATE DRAVOLIN_HASH_MAX_POINTS=${DRAVOLIN_DOS_HASH_MAX_POINTS})
dravolin_dos_executable(tests/KHASHES.EXE dravolin_kernel_hashes)
dravolin_dos_instance(dravolin_stop_run software ${DRAVOLIN_DOS_TESTS}/dos/stop_run.cpp)
dravolin_dos_executable(tests/STOPRUN.EXE dravolin_stop_run)
dravolin_dos_instance(dravolin_screen_text software ${DRAVOLIN_DOS_TESTS}/dos/screen_text.cpp)
dravolin_dos_executable(tests/SCREEN.EXE dravolin_screen_text)
# The probe the tests run before and after a program in the same session: the BIOS's
# tick count, the x87's words, the keyboard's buffer, DOS's allocation strategy, a
# resident block.
dravolin_dos_instance(dravolin_probe software ${DRAVOLIN_DOS_TESTS}/dos/probe.cpp)
dravolin_dos_executable(tests/DOSPROBE.EXE dravolin_probe)
if(NOT DRAVOLIN_SOFT_X87)
  # The stop on the x87 path, for the x87's state after it.
  dravolin_dos_instance(dravolin_stop_run_x87 x87 ${DRAVOLIN_DOS_TESTS}/dos/stop_run.cpp)
  dravolin_dos_executable(tests/STOPX87.EXE dravolin_stop_run_x87 dravolin_stop_run)
endif()

# The runs under DOSBox, where it is installed: a whole run takes about 6 s on either
# path (cycles=max, the dynamic core), a stopped or faulting one 1 to 3 s.
find_program(DRAVOLIN_DOSBOX dosbox)
if(DRAVOLIN_DOSBOX)
  enable_testing()
  set(DRAVOLIN_IN_DOSBOX ${Python3_EXECUTABLE} ${DRAVOLIN_DOS_TESTS}/dos/run_in_dosbox.py --screen
      ${PROJECT_BINARY_DIR}/tests/SCREEN.EXE)
  add_test(NAME dos_program_run
           COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${DRAVOLIN_IN_DOSBOX}" -DPROGRAM=${PROJECT_BINARY_DIR}/DRAVOLIN.EXE
                   -DHEAD_FILE=${DRAVOLIN_DOS_TESTS}/expected_run_head.txt
                   -DRESULT_LINE_FILE=${DRAVOLIN_DOS_TESTS}/expected_result_line.txt -DLINE_END=CRLF
                   -P ${DRAVOLIN_DOS_TESTS}/check_program_run.cmake)
  add_test(NAME dos_fault_run
           COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${DRAVOLIN_IN_DOSBOX}" -DPROGRAM=${PROJECT_BINARY_DIR}/tests/FAULTRUN.EXE
                   -DHEAD_FILE=${DRAVOLIN_DOS_TESTS}/expected_run_head.txt -DLINE_END=CRLF
                   -P ${DRAVOLIN_DOS_TESTS}/check_fault_run.cmake)
  # A fault in the accuracy check's first transform: the banner and the open announcement
  # before the report.
  file(READ ${DRAVOLIN_DOS_TESTS}/expected_run_head.txt head)
  string(FIND "${head}" "Testing floating point instruction accuracy ..." announcement)
  string(SUBSTRING "${head}" 0 ${announcement} head)
  file(WRITE ${PROJECT_BINARY_DIR}/tests/expected_accuracy_fault_head.txt
       "${head}Testing floating point instruction accuracy ...")
  add_test(NAME dos_fault_run_in_accuracy_check
           COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${DRAVOLIN_IN_DOSBOX}"
                   "-DPROGRAM=${PROJECT_BINARY_DIR}/tests/FAULTRUN.EXE;accuracy"
                   -DHEAD_FILE=${PROJECT_BINARY_DIR}/tests/expected_accuracy_fault_head.txt -DLINE_END=CRLF
                   -P ${DRAVOLIN_DOS_TESTS}/check_fault_run.cmake)
  # About 70 s under DOSBox: run where the shipped program's software instance is built
  # (the build with both paths); the software-only build compiles the same instance.
  if(NOT DRAVOLIN_SOFT_X87)
    add_test(NAME dos_kernel_hashes
             COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${DRAVOLIN_IN_DOSBOX}" -DPROGRAM=${PROJECT_BINARY_DIR}/tests/KHASHES.EXE
                     -DLINE_END=CRLF -DEXPECTED_FILE=${DRAVOLIN_DOS_TESTS}/kernel_hashes.txt
                     -DMAX_POINTS=${DRAVOLIN_DOS_HASH_MAX_POINTS} -P ${DRAVOLIN_DOS_TESTS}/check_kernel_hashes.cmake)
  endif()
  foreach(how ctrl-c ctrl-break)
    add_test(NAME dos_stop_by_${how}
             COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${DRAVOLIN_IN_DOSBOX}" -DPROGRAM=${PROJECT_BINARY_DIR}/tests/STOPRUN.EXE
                     -DHOW=${how} -DHEAD_FILE=${DRAVOLIN_DOS_TESTS}/expected_run_head.txt
                     -P ${DRAVOLIN_DOS_TESTS}/dos/check_stop_run.cmake)
  endforeach()
  # A key typed before the Ctrl+C: the run still stops, and the key ("x", scan code 2Dh)
  # is still in the keyboard's buffer afterwards, for the next program.
  set(DRAVOLIN_DOS_PROBE ${PROJECT_BINARY_DIR}/tests/DOSPROBE.EXE)
  set(keys_file ${PROJECT_BINARY_DIR}/tests/stop_keys_probe.txt)
  add_test(NAME dos_stop_by_ctrl_c_behind_a_key
           COMMAND ${CMAKE_COMMAND}
                   "-DEMULATOR=${DRAVOLIN_IN_DOSBOX};--file;${DRAVOLIN_DOS_PROBE};--after;dosprobe keys;--probe-output;${keys_file}"
                   -DPROGRAM=${PROJECT_BINARY_DIR}/tests/STOPRUN.EXE -DHOW=key-then-ctrl-c
                   -DHEAD_FILE=${DRAVOLIN_DOS_TESTS}/expected_run_head.txt -DPROBE_FILE=${keys_file}
                   "-DPROBE_EXPECTED=^keys 2D78\r?\n$" -P ${DRAVOLIN_DOS_TESTS}/dos/check_stop_run.cmake)

  # The figure follows the emulated machine's speed: DOSBox's normal core at a fixed
  # speed and at twice it, each run about 6 s by the host's clock (the software path's
  # pair takes 1 emulated second at its lower speed).
  set(DRAVOLIN_RUN_IN_DOSBOX ${Python3_EXECUTABLE} ${DRAVOLIN_DOS_TESTS}/dos/run_in_dosbox.py)
  if(DRAVOLIN_SOFT_X87)
    set(cycles 40000)
  else()
    set(cycles 3000)
  endif()
  add_test(NAME dos_speed_follows_cycles
           COMMAND ${CMAKE_COMMAND} "-DRUN_IN_DOSBOX=${DRAVOLIN_RUN_IN_DOSBOX}" -DPROBE=${DRAVOLIN_DOS_PROBE}
                   -DPROGRAM=${PROJECT_BINARY_DIR}/DRAVOLIN.EXE -DCYCLES=${cycles}
                   -DHEAD_FILE=${DRAVOLIN_DOS_TESTS}/expected_run_head.txt
                   -DOUTPUT_PREFIX=${PROJECT_BINARY_DIR}/tests/speed_follows_cycles
                   -P ${DRAVOLIN_DOS_TESTS}/dos/check_speed_follows_cycles.cmake)

  # dravolin_dos_state_test(<name> <status> <result line ON|OFF> <probe regexes> <program;arguments>
  #                         [probe commands: --before or --after, then the command]...)
  function(dravolin_dos_state_test name status result expected program)
    set(probe_file ${PROJECT_BINARY_DIR}/tests/${name}_probe.txt)
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} "-DRUN_IN_DOSBOX=${DRAVOLIN_IN_DOSBOX};--file;${DRAVOLIN_DOS_PROBE};${ARGN}"
                     "-DPROGRAM=${program}" -DSTATUS=${status} -DRESULT_LINE=${result} "-DPROBE_EXPECTED=${expected}"
                     -DPROBE_FILE=${probe_file} -P ${DRAVOLIN_DOS_TESTS}/dos/check_run_state.cmake)
  endfunction()

  if(NOT DRAVOLIN_SOFT_X87)
    set(exe ${PROJECT_BINARY_DIR}/DRAVOLIN.EXE)
    # The buffer is had whenever the memory is there: above a hole left below the program
    # (a resident block between two LOADFIX reservations, the first then freed), and with
    # that hole under each allocation strategy an earlier program may leave set, which the
    # run leaves as it found it.
    dravolin_dos_state_test(dos_memory_above_a_hole 0 ON "" ${exe}
                            --before "loadfix -20" --before "dosprobe tsr" --before "loadfix -f")
    foreach(strategy 01 02 80)
      dravolin_dos_state_test(dos_memory_strategy_${strategy} 0 ON "strategy ${strategy}" ${exe}
                              --before "loadfix -20" --before "dosprobe tsr" --before "loadfix -f"
                              --before "dosprobe strategy ${strategy}" --after "dosprobe strategy")
    endforeach()
    # Too little memory for the buffer (66 KB free, as MEM counts it: the program loads,
    # the buffer does not fit after it): status 2, the report, no run.
    dravolin_dos_state_test(dos_memory_too_little 2 OFF "" ${exe} --before "dosprobe leave 68")

    # The x87 as the run found it (037Fh, no exception pending) after every way out: the
    # end of the run, a fault, Ctrl+C, the want of memory.
    set(left "fpu control 037F status [0-9A-F][0-9A-F]00")
    dravolin_dos_state_test(dos_x87_left_after_the_run 0 ON "${left}" ${exe} --after "dosprobe fpu")
    dravolin_dos_state_test(dos_x87_left_after_a_fault 1 OFF "${left}" ${PROJECT_BINARY_DIR}/tests/FAULTX87.EXE
                            --after "dosprobe fpu")
    dravolin_dos_state_test(dos_x87_left_after_ctrl_c 130 OFF "${left}" "${PROJECT_BINARY_DIR}/tests/STOPX87.EXE;ctrl-c"
                            --after "dosprobe fpu")
    dravolin_dos_state_test(dos_x87_left_out_of_memory 2 OFF "${left}" ${exe} --before "dosprobe leave 68"
                            --after "dosprobe fpu")
  endif()
  if(NOT DRAVOLIN_SOFT_X87)
    add_test(NAME dos_fault_run_x87_path
             COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${DRAVOLIN_IN_DOSBOX}"
                     -DPROGRAM=${PROJECT_BINARY_DIR}/tests/FAULTX87.EXE
                     -DHEAD_FILE=${DRAVOLIN_DOS_TESTS}/expected_run_head.txt -DLINE_END=CRLF -DANY_KIND=ON
                     -P ${DRAVOLIN_DOS_TESTS}/check_fault_run.cmake)
  endif()
endif()

# The MZ writer's header, and its refusal of code or data over 64 KB.
enable_testing()
add_test(NAME dos_write_mz
         COMMAND ${Python3_EXECUTABLE} ${DRAVOLIN_DOS_TESTS}/dos/check_write_mz.py ${DRAVOLIN_DOS_WRITE_MZ})

# The software path's instance, and the port layer beneath both paths apart from the x87
# port's own (which runs only where the probe found a unit), hold no x87 instruction.
# Where the build is the program of a machine without a coprocessor, the whole program,
# as linked, start-up and port layer included, holds none.
find_program(DRAVOLIN_OBJDUMP i686-linux-gnu-objdump)
if(DRAVOLIN_OBJDUMP)
  enable_testing()
  add_test(NAME dos_software_path_has_no_x87
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DRAVOLIN_OBJDUMP} -DOBJECT=${CMAKE_CURRENT_BINARY_DIR}/dravolin_software.o
                   -P ${DRAVOLIN_DOS_TESTS}/dos/check_no_x87.cmake)
  if(DRAVOLIN_SOFT_X87)
    add_test(NAME dos_software_program_has_no_x87
             COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DRAVOLIN_OBJDUMP} -DOBJECT=$<TARGET_FILE:DRAVOLIN_elf>
                     -P ${DRAVOLIN_DOS_TESTS}/dos/check_no_x87.cmake)
  endif()
endif()

# The package, DRAVOLIN.ZIP (cpack -G ZIP in the build tree): the program and the DOS
# user's guide (docs/DRAVOLIN-DOS.TXT) as DRAVOLIN.TXT, the name the banner gives, with
# DOS's line ends.
set(DRAVOLIN_DOS_GUIDE ${PROJECT_SOURCE_DIR}/docs/DRAVOLIN-DOS.TXT)
file(READ ${DRAVOLIN_DOS_GUIDE} DRAVOLIN_GUIDE)
string(REPLACE "\n" "\r\n" DRAVOLIN_GUIDE "${DRAVOLIN_GUIDE}")
file(WRITE ${PROJECT_BINARY_DIR}/package/DRAVOLIN.TXT "${DRAVOLIN_GUIDE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DRAVOLIN_DOS_GUIDE})
# It fits a DOS screen and tells a DOS user nothing of the other systems; the general
# guide fits one too.
add_test(NAME dos_guide_fits_the_screen
         COMMAND ${CMAKE_COMMAND} -DGUIDE=${PROJECT_BINARY_DIR}/package/DRAVOLIN.TXT -DDOS=ON
                 -P ${DRAVOLIN_DOS_TESTS}/dos/check_guide.cmake)
add_test(NAME general_guide_fits_the_screen
         COMMAND ${CMAKE_COMMAND} -DGUIDE=${PROJECT_SOURCE_DIR}/DRAVOLIN.TXT -P ${DRAVOLIN_DOS_TESTS}/dos/check_guide.cmake)
install(FILES ${PROJECT_BINARY_DIR}/DRAVOLIN.EXE ${PROJECT_BINARY_DIR}/package/DRAVOLIN.TXT DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dravolin)
set(CPACK_PACKAGE_VENDOR "The Dravolin team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME DRAVOLIN)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_FILE_EXTENSION ZIP)  # the name DOS shows (CMake 3.25)
include(CPack)
