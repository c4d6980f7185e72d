# Runs a program that receives a SIGFPE from outside during its run and holds what it
# says on standard error to EXPECTED_ERROR (its own name first) and its end to a signal:
# the run acts on the request at its next stop point.
#   cmake -DPROGRAM=... [-DARGUMENT=...] "-DEXPECTED_ERROR=..." -P check_outside_fpe.cmake
execute_process(COMMAND ${PROGRAM} ${ARGUMENT} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT err STREQUAL "${EXPECTED_ERROR}\n")
  message(FATAL_ERROR "standard error was:\n${err}\nnot:\n${EXPECTED_ERROR}")
endif()
if(status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "exit status ${status}, not ended by the signal")
endif()
