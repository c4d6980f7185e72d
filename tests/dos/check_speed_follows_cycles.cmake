# Runs the DOS program at two fixed emulated speeds on DOSBox's normal core, CYCLES and
# twice that, and checks that its figure measures the machine: at a fixed number of
# cycles a millisecond the emulated time is the instructions run over that number, so
# twice the cycles must give twice the figure (within 3 %). At each speed the run must
# end soon after its 5 emulated seconds (what a pair takes, and 1.5 s for the start-up
# and the accuracy check, at most), as the BIOS's tick count (0040:006Ch, 18.2065 ticks
# a second), read by a probe just before and just after the run, counts them; a clock
# that fell behind the machine (the timer's interrupts held off) shows as a figure that
# stays the same at both speeds and as fewer ticks than the run took.
#   cmake -DRUN_IN_DOSBOX=<run_in_dosbox.py command> -DPROBE=DOSPROBE.EXE -DPROGRAM=...
#         -DCYCLES=n -DHEAD_FILE=... -DOUTPUT_PREFIX=... -P check_speed_follows_cycles.cmake
file(READ "${HEAD_FILE}" head)
string(REPLACE "\n" "\r\n" head "${head}")
string(HEX "${head}" head)  # compared as hex: every byte counts, a carriage return too
string(LENGTH "${head}" head_length)

# The figure in thousandths of a DRAVOLIN and the emulated seconds in thousandths.
function(run_at cycles figure_out milliseconds_out)
  set(probe_file "${OUTPUT_PREFIX}_${cycles}_probe.txt")
  set(output_file "${OUTPUT_PREFIX}_${cycles}_output.txt")
  execute_process(COMMAND ${RUN_IN_DOSBOX} --cycles ${cycles} --file ${PROBE}
                          --before "dosprobe ticks" --after "dosprobe ticks" --probe-output ${probe_file} ${PROGRAM}
                  OUTPUT_FILE ${output_file} RESULT_VARIABLE status)
  file(READ ${output_file} out)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "cycles=${cycles}: exit status ${status}; standard output:\n${out}")
  endif()
  file(READ ${output_file} out_hex HEX)
  string(SUBSTRING "${out_hex}" 0 ${head_length} out_head)
  if(NOT out_head STREQUAL head)
    message(FATAL_ERROR "cycles=${cycles}: the output does not start with the expected text:\n${out}")
  endif()
  if(NOT out MATCHES "SPEED: *([0-9]+)\\.([0-9][0-9][0-9]) DRAVOLINS\\.")
    message(FATAL_ERROR "cycles=${cycles}: no result line:\n${out}")
  endif()
  math(EXPR figure "${CMAKE_MATCH_1} * 1000 + 1${CMAKE_MATCH_2} - 1000")
  file(READ ${probe_file} probe)
  if(NOT probe MATCHES "ticks ([0-9]+)\r?\nticks ([0-9]+)")
    message(FATAL_ERROR "cycles=${cycles}: the probe read no tick counts:\n${probe}")
  endif()
  # Ticks to milliseconds: 1000 / 18.2065 = 54.925 ms a tick.
  math(EXPR milliseconds "(${CMAKE_MATCH_2} - ${CMAKE_MATCH_1}) * 54925 / 1000")
  if(figure LESS_EQUAL 0)
    message(FATAL_ERROR "cycles=${cycles}: a figure of 0")
  endif()
  # What a pair took: 0.108546 million operations at the figure's rate.
  math(EXPR pair "108546 / ${figure}")
  math(EXPR latest "5000 + ${pair} + 1500")
  message(STATUS "cycles=${cycles}: ${figure} thousandths of a DRAVOLIN, the run ${milliseconds} ms by the "
                 "BIOS's ticks (a pair ${pair} ms)")
  if(milliseconds LESS 4890 OR milliseconds GREATER latest)
    message(FATAL_ERROR "cycles=${cycles}: the run took ${milliseconds} emulated ms by the BIOS's tick count, "
                        "not 5000 to ${latest}")
  endif()
  set(${figure_out} ${figure} PARENT_SCOPE)
  set(${milliseconds_out} ${milliseconds} PARENT_SCOPE)
endfunction()

math(EXPR double_cycles "2 * ${CYCLES}")
run_at(${CYCLES} slow slow_ms)
run_at(${double_cycles} fast fast_ms)
math(EXPR ratio "${fast} * 1000 / ${slow}")
message(STATUS "the figure at cycles=${double_cycles} over the one at cycles=${CYCLES}: ${ratio} thousandths")
if(ratio LESS 1940 OR ratio GREATER 2060)
  message(FATAL_ERROR "twice the cycles gave ${ratio} thousandths of the figure, not 2000 (within 3 %)")
endif()
