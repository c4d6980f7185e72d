# Runs dravolin-check or a test entry of it (through EMULATOR, if set; with ARGUMENT, if
# set) and holds its standard output to EXPECTED_FILE to the byte, with the platform's line
# ends (LINE_END "CRLF" or "LF"), its status to EXPECTED_STATUS and standard error empty.
#   cmake -DPROGRAM=... [-DARGUMENT=...] -DEXPECTED_FILE=... -DEXPECTED_STATUS=0 -DLINE_END=LF
#         [-DLEAVE_OUT=FPTAN,Transforms] [-DEMULATOR=...] -P check_report.cmake
# Through a file: an output variable would lose the CR of each CR LF.
# Named for the whole run, not the expected report alone: cases that hold different runs
# to one report (the DOS check with and without a memory limit) may run at once.
string(MAKE_C_IDENTIFIER "${EXPECTED_FILE}" output_name)
string(MD5 run_id "${EMULATOR}|${PROGRAM}|${ARGUMENT}")
string(SUBSTRING "${run_id}" 0 12 run_id)
set(output_file "${CMAKE_CURRENT_BINARY_DIR}/check_report_${output_name}_${run_id}.txt")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGUMENT}
                OUTPUT_FILE "${output_file}" ERROR_VARIABLE err RESULT_VARIABLE status)
file(READ "${output_file}" out_hex HEX)  # the bytes themselves
file(READ "${output_file}" out)  # for the message and the FPTAN filter: CMake drops each CR
file(READ "${EXPECTED_FILE}" expected)
if(LINE_END STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" expected "${expected}")
endif()
set(problems "")
if(NOT status STREQUAL "${EXPECTED_STATUS}")
  string(APPEND problems "exit status ${status}, not ${EXPECTED_STATUS}\n")
endif()
if(NOT err STREQUAL "")
  string(APPEND problems "unexpected standard error:\n${err}\n")
endif()
# LEAVE_OUT names parts of the report (commas between them) left out of the comparison, each a line that starts
# with the name (and perhaps more words) and a colon, and the indented lines after it: FPTAN, which says how this
# processor's FPTAN compares with the correctly rounded tangent, varying by maker and
# generation (information within a few ulps); Transforms, where an inexact x87 is planted,
# since how many transforms differ then depends on the compiler's code too. The line ends
# are then checked apart: every LF of the output preceded by a CR where the platform's
# line end is CR LF.
if(LEAVE_OUT)
  if(LINE_END STREQUAL "CRLF")
    string(REGEX MATCHALL "0d0a" crlfs "${out_hex}")
    string(REGEX MATCHALL "0a" lfs "${out_hex}")
    list(LENGTH crlfs crlf_count)
    list(LENGTH lfs lf_count)
    if(NOT crlf_count EQUAL lf_count)
      string(APPEND problems "${lf_count} line ends, ${crlf_count} of them CR LF\n")
    endif()
    string(REPLACE "\r\n" "\n" expected "${expected}")
  endif()
  string(REPLACE "," ";" parts "${LEAVE_OUT}")
  foreach(part IN LISTS parts)
    foreach(text out expected)
      string(REGEX REPLACE "${part}[^:\n]*: [^\n]*\n(  [^\n]*\n)*" "" ${text} "${${text}}")
    endforeach()
  endforeach()
  string(HEX "${out}" out_hex)
endif()
string(HEX "${expected}" expected_hex)
if(NOT out_hex STREQUAL expected_hex)
  string(APPEND problems "the report differs from ${EXPECTED_FILE}; it was:\n${out}")
endif()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${problems}")
endif()
