# Runs the DOS program that asks to stop in the timed loop (through EMULATOR) and checks
# the stop: RUN_STATUS_STOPPED (130), everything printed before it on standard output to
# the byte (HEAD_FILE with CR LF), and nothing on standard error but the "^C" that DOS
# itself echoes. With PROBE_FILE, the output of the probes EMULATOR ran after the program
# must match PROBE_EXPECTED (the keys left in the keyboard's buffer).
#   cmake -DEMULATOR=... -DPROGRAM=... -DHOW=ctrl-c|key-then-ctrl-c|keys-and-two-ctrl-c|ctrl-break|full-buffer-then-ctrl-c
#         -DHEAD_FILE=... [-DPROBE_FILE=... -DPROBE_EXPECTED=regex] -P check_stop_run.cmake
# Named for the whole run: the same stop under DOSBox and on Bochs may run at once.
string(MD5 run_id "${EMULATOR}|${PROGRAM}|${HOW}")
string(SUBSTRING "${run_id}" 0 12 run_id)
set(output_file "${CMAKE_CURRENT_BINARY_DIR}/stop_run_${HOW}_${run_id}_output.txt")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${HOW}
                OUTPUT_FILE "${output_file}" ERROR_VARIABLE err RESULT_VARIABLE status)
string(REPLACE "\r\n" "\n" err "${err}")
if(NOT status STREQUAL "130")
  message(FATAL_ERROR "exit status ${status}, not 130; standard error:\n${err}")
endif()
if(NOT (err STREQUAL "" OR err STREQUAL "^C\n"))
  message(FATAL_ERROR "unexpected standard error:\n${err}")
endif()
file(READ "${HEAD_FILE}" head)
string(REPLACE "\n" "\r\n" head "${head}")
string(HEX "${head}" head_hex)
file(READ "${output_file}" out HEX)
if(NOT out STREQUAL head_hex)
  file(READ "${output_file}" text)
  message(FATAL_ERROR "standard output is not the text printed before the stop:\n${text}")
endif()
if(PROBE_FILE)
  file(READ "${PROBE_FILE}" probe)
  if(NOT probe MATCHES "${PROBE_EXPECTED}")
    message(FATAL_ERROR "the probe read \"${probe}\", not \"${PROBE_EXPECTED}\"")
  endif()
endif()
