# Runs the kernel hash program, or the kernel flags program (through EMULATOR, if set),
# and compares its standard
# output with EXPECTED_FILE to the byte, with the platform's line ends (LINE_END "CRLF" or
# "LF"). With MAX_POINTS below 8192 the expected lines are those of the sizes up to it.
# On a difference it names the first cases that differ.
# PROGRAM_ARGUMENT, if set, is passed to the program (the software x87's lane to force).
#   cmake -DPROGRAM=... -DEXPECTED_FILE=... -DLINE_END=LF [-DMAX_POINTS=8192] [-DEMULATOR=...]
#         [-DPROGRAM_ARGUMENT=...] -P check_kernel_hashes.cmake
# Named for the whole run: two cases that run at once must not share the file.
get_filename_component(expected_name "${EXPECTED_FILE}" NAME_WE)
string(MD5 run_id "${EMULATOR}|${PROGRAM}|${PROGRAM_ARGUMENT}")
string(SUBSTRING "${run_id}" 0 12 run_id)
set(output_file "${CMAKE_CURRENT_BINARY_DIR}/${expected_name}_output${PROGRAM_ARGUMENT}_${run_id}.txt")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${PROGRAM_ARGUMENT}
                OUTPUT_FILE "${output_file}" ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}, not 0; standard error:\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "unexpected standard error:\n${err}")
endif()

# Every line is "<name> <points> <direction or pairs> <hash or flags>".
file(STRINGS "${EXPECTED_FILE}" want_lines)
if(MAX_POINTS AND MAX_POINTS LESS 8192)
  set(kept "")
  foreach(line IN LISTS want_lines)
    string(REGEX MATCH "^[a-z]+ ([0-9]+) " fields "${line}")
    if(CMAKE_MATCH_1 LESS_EQUAL MAX_POINTS)
      list(APPEND kept "${line}")
    endif()
  endforeach()
  set(want_lines "${kept}")
  list(JOIN want_lines "\n" expected)
  string(APPEND expected "\n")
else()
  file(READ "${EXPECTED_FILE}" expected)
endif()
if(LINE_END STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" expected "${expected}")
endif()
string(HEX "${expected}" expected_hex)
file(READ "${output_file}" out_hex HEX)
if(out_hex STREQUAL expected_hex)
  return()
endif()

file(STRINGS "${output_file}" got_lines)
list(LENGTH got_lines got_count)
list(LENGTH want_lines want_count)
set(report "")
set(shown 0)
foreach(want IN LISTS want_lines)
  list(FIND got_lines "${want}" found)
  if(found EQUAL -1 AND shown LESS 10)
    string(APPEND report "  expected: ${want}\n")
    math(EXPR shown "${shown} + 1")
  endif()
endforeach()
message(FATAL_ERROR "the kernel's output bits differ from ${EXPECTED_FILE} "
                    "(${got_count} lines printed, ${want_count} expected); missing or different:\n"
                    "${report}the output is in ${output_file}")
