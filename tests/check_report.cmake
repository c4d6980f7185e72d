# Runs dravolin-check or a test entry of it (through EMULATOR, if set; with ARGUMENT, if
# set) and holds its standard output to EXPECTED_FILE to the byte, with the platform's line
# ends (LINE_END "CRLF" or "LF"), its status to EXPECTED_STATUS and standard error empty.
#   cmake -DPROGRAM=... [-DARGUMENT=...] -DEXPECTED_FILE=... -DEXPECTED_STATUS=0 -DLINE_END=LF
#         [-DWITHOUT_FPTAN=ON] [-DEMULATOR=...] -P check_report.cmake
# Through a file: an output variable would lose the CR of each CR LF.
string(MAKE_C_IDENTIFIER "${EXPECTED_FILE}" output_name)
set(output_file "${CMAKE_CURRENT_BINARY_DIR}/check_report_${output_name}.txt")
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
# The FPTAN lines say how this processor's FPTAN compares with the correctly rounded
# tangent, which varies by maker and generation: information, not the verdict, and left
# out of the comparison where the report comes from a machine's x87 (WITHOUT_FPTAN).
# The line ends are then checked apart: every LF of the output preceded by a CR where the
# platform's line end is CR LF.
if(WITHOUT_FPTAN)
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
  foreach(text out expected)
    string(REGEX REPLACE "FPTAN: [^\n]*\n(  [^\n]*\n)*" "" ${text} "${${text}}")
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
