# Runs dravolin-check or a test entry of it (through EMULATOR, if set; with ARGUMENT, if
# set) and holds its standard output to EXPECTED_FILE to the byte, with the platform's line
# ends (LINE_END "CRLF" or "LF"), its status to EXPECTED_STATUS and standard error empty.
#   cmake -DPROGRAM=... [-DARGUMENT=...] -DEXPECTED_FILE=... -DEXPECTED_STATUS=0 -DLINE_END=LF
#         [-DWITHOUT_FPTAN=ON] [-DEMULATOR=...] -P check_report.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGUMENT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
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
if(WITHOUT_FPTAN)
  foreach(text out expected)
    string(REGEX REPLACE "FPTAN: [^\n]*\n(  [^\n]*\n)*" "" ${text} "${${text}}")
  endforeach()
endif()
string(HEX "${out}" out_hex)
string(HEX "${expected}" expected_hex)
if(NOT out_hex STREQUAL expected_hex)
  string(APPEND problems "the report differs from ${EXPECTED_FILE}; it was:\n${out}")
endif()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${problems}")
endif()
