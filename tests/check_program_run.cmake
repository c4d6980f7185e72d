# Runs the real program (through EMULATOR, if set) with standard output to a file and
# checks it to the byte: the head from HEAD_FILE with the platform's line ends (LINE_END
# "CRLF" or "LF"), then one result line, exit status 0, nothing from dravolin on standard
# error.
#   cmake -DPROGRAM=... -DHEAD_FILE=... -DRESULT_LINE_FILE=... -DLINE_END=LF [-DEMULATOR=...]
#         -P check_program_run.cmake
set(output_file "${CMAKE_CURRENT_BINARY_DIR}/program_run_output.txt")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ignored arguments
                OUTPUT_FILE "${output_file}" ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}, not 0; standard error:\n${err}")
endif()
if(err MATCHES "dravolin")
  message(FATAL_ERROR "unexpected standard error:\n${err}")
endif()

# Compared as hex, so that every byte (a carriage return too) counts.
file(READ "${output_file}" out HEX)
file(READ "${HEAD_FILE}" head_text)
if(LINE_END STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" head_text "${head_text}")
  set(eol "0d0a")
else()
  set(eol "0a")
endif()
string(HEX "${head_text}" head)
string(LENGTH "${head}" head_length)
string(SUBSTRING "${out}" 0 ${head_length} out_head)
if(NOT out_head STREQUAL head)
  file(READ "${output_file}" text)
  message(FATAL_ERROR "the texts differ from the expected head; output:\n${text}")
endif()

# The result line, as RESULT_LINE_FILE's pattern has it, and a line end.
string(SUBSTRING "${out}" ${head_length} -1 rest)
file(READ "${output_file}" text)
file(READ "${RESULT_LINE_FILE}" pattern)
string(STRIP "${pattern}" pattern)
string(REGEX MATCH "${pattern}" line "${text}")
if(NOT line)
  message(FATAL_ERROR "no result line:\n${text}")
endif()
string(HEX "${line}" line_hex)
if(NOT rest STREQUAL "${line_hex}${eol}")
  message(FATAL_ERROR "the result line is not the last line, or its line end is wrong:\n${text}")
endif()
message(STATUS "${line}")
