# Runs the fault probe for one KIND (through EMULATOR, if set) and checks the report: exit
# status 1, the kind named on standard error, pending standard output flushed.
#   cmake -DPROBE=... -DKIND=overflow|invalid|division [-DEMULATOR=...] -P check_fault_report.cmake
set(names_overflow "overflow")
set(names_invalid "invalid operation")
set(names_division "division by zero")
execute_process(COMMAND ${EMULATOR} ${PROBE} ${KIND}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "exit status ${status}, not 1; standard error:\n${err}")
endif()
string(FIND "${err}" "dravolin: floating point fault: ${names_${KIND}}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "standard error does not name the fault (${names_${KIND}}):\n${err}")
endif()
if(NOT out STREQUAL "pending")
  message(FATAL_ERROR "pending standard output was not flushed: [${out}]")
endif()
message(STATUS "fault report for ${KIND}: ${err}")
