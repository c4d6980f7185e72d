# Runs a DOS program in a DOSBox session with probes before and after it (through
# RUN_IN_DOSBOX, whose options carry the probe and its commands) and checks how it
# ended: its exit status, a result line or none, and what the probes read afterwards
# (every regular expression of PROBE_EXPECTED, in order, in their output). With SILENT,
# nothing at all on standard output or on the screen either: a program DOS did not
# start.
#   cmake "-DRUN_IN_DOSBOX=<run_in_dosbox.py command and options>" "-DPROGRAM=<exe;arguments>"
#         -DSTATUS=n -DRESULT_LINE=ON|OFF [-DSILENT=ON] "-DPROBE_EXPECTED=<regex;...>"
#         -DPROBE_FILE=... -P check_run_state.cmake
file(REMOVE ${PROBE_FILE})
execute_process(COMMAND ${RUN_IN_DOSBOX} --probe-output ${PROBE_FILE} ${PROGRAM}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, not ${STATUS}; standard output:\n${out}\nthe screen:\n${err}")
endif()
if(SILENT AND NOT "${out}${err}" MATCHES "^[ \r\n]*$")
  message(FATAL_ERROR "output where DOS should not have started the program:\n${out}\nthe screen:\n${err}")
endif()
string(FIND "${out}" "SPEED:" result_at)
if(RESULT_LINE AND result_at EQUAL -1)
  message(FATAL_ERROR "no result line:\n${out}")
elseif(NOT RESULT_LINE AND NOT result_at EQUAL -1)
  message(FATAL_ERROR "a result line where the run should have ended before it:\n${out}")
endif()
file(READ ${PROBE_FILE} probe)
string(REPLACE "\r\n" "\n" probe "${probe}")
set(rest "${probe}")
foreach(expected IN LISTS PROBE_EXPECTED)
  string(REGEX MATCH "${expected}" found "${rest}")
  if(found STREQUAL "")
    message(FATAL_ERROR "the probes did not read \"${expected}\"; they read:\n${probe}")
  endif()
  string(FIND "${rest}" "${found}" at)
  string(LENGTH "${found}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
message(STATUS "status ${status}; the probes read:\n${probe}")
