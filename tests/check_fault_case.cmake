# Runs one case of the fault_case program (through EMULATOR, if set) and checks its exit
# status, its standard error (the fault report naming KIND, or nothing when KIND is empty)
# and its standard output (OUTPUT, to the byte).
#   cmake -DPROGRAM=... -DCASE=... -DSTATUS=1 -DKIND=overflow -DOUTPUT=... [-DEMULATOR=...]
#         -P check_fault_case.cmake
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
