# Runs the program whose transform overflows in the timed loop (through EMULATOR, if
# set) with standard output to a file, and checks the fault report: exit status 1, the
# overflow named on standard error, and everything printed before it kept, to the byte.
# With -DANY_KIND=ON any kind of fault will do: an emulator without flags sees only the
# NaNs and infinities that the overflow left, and which of them remain is its own.
#   cmake -DPROGRAM=... -DHEAD_FILE=... -DLINE_END=LF [-DEMULATOR=...] [-DANY_KIND=ON] -P check_fault_run.cmake
# The output file is named for the program, its arguments and the emulator: two cases
# that run at once (the same program with and without an argument) must not share one.
list(GET PROGRAM 0 program_path)
get_filename_component(name "${program_path}" NAME_WE)
set(arguments "${PROGRAM}")
list(REMOVE_AT arguments 0)
string(MAKE_C_IDENTIFIER "${arguments}" arguments_id)
string(MAKE_C_IDENTIFIER "${EMULATOR}" emulator_id)
set(output_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_${arguments_id}_${emulator_id}_output.txt")
separate_arguments(EMULATOR)
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
                OUTPUT_FILE "${output_file}" ERROR_VARIABLE err RESULT_VARIABLE status)

set(report "dravolin: floating point fault: overflow; the run is stopped.\n")
string(REPLACE "\r\n" "\n" err "${err}")  # standard error's line ends are not checked here
file(READ "${HEAD_FILE}" head)
if(LINE_END STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" head "${head}")
endif()
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "exit status ${status}, not 1; standard error:\n${err}")
endif()
if(ANY_KIND AND err MATCHES "^dravolin: floating point fault: (invalid operation|division by zero|overflow); the run is stopped.\n$")
  set(report "${err}")
endif()
if(NOT err STREQUAL report)
  message(FATAL_ERROR "standard error is not the overflow report:\n${err}")
endif()
file(READ "${output_file}" out HEX)
string(HEX "${head}" head_hex)
if(NOT out STREQUAL head_hex)
  file(READ "${output_file}" text)
  message(FATAL_ERROR "standard output is not the text printed before the fault:\n${text}")
endif()
