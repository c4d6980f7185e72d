# Runs one scenario of the fault_case program (through EMULATOR, if set) and checks its
# exit status, its standard error (the fault report naming the kind, or nothing) and its
# standard output (to the byte), as `fault_case --expect CASE` gives them from the table
# that the death tests use too (tests/support/fault_scenarios.h).
#   cmake -DPROGRAM=... -DCASE=... [-DEMULATOR=...] -P check_fault_case.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --expect ${CASE}
                OUTPUT_VARIABLE expected RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "fault_case has no scenario ${CASE} (status ${status})")
endif()
string(REGEX MATCH "^([0-9]+)\n([^\n]*)\n([^\n]*)\n$" whole "${expected}")
if(whole STREQUAL "")
  message(FATAL_ERROR "fault_case --expect ${CASE} printed:\n${expected}")
endif()
set(STATUS "${CMAKE_MATCH_1}")
set(KIND "${CMAKE_MATCH_2}")
set(OUTPUT "${CMAKE_MATCH_3}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${CASE}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, not ${STATUS}; standard error:\n${err}")
endif()
set(report "")
if(NOT KIND STREQUAL "")
  set(report "dravolin: floating point fault: ${KIND}; the run is stopped.\n")
endif()
if(NOT err STREQUAL report)
  message(FATAL_ERROR "standard error is not \"${report}\":\n${err}")
endif()
if(NOT out STREQUAL "${OUTPUT}")
  message(FATAL_ERROR "standard output is not \"${OUTPUT}\":\n${out}")
endif()
