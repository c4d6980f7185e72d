# Checks that code holds no x87 instruction: the DOS program's software path must run on
# a machine without a coprocessor, where every x87 instruction would hang or trap. OBJECT
# is an object file or the linked program (the ELF file the MZ executable is written
# from, whose code section is the executable's code segment byte for byte). The code is
# 16-bit (with 32-bit operand prefixes), disassembled as such.
#   cmake -DOBJDUMP=... -DOBJECT=... -P check_no_x87.cmake
execute_process(COMMAND ${OBJDUMP} -d -M i8086 ${OBJECT} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${OBJDUMP} failed on ${OBJECT}")
endif()
# Each line: address, tab, bytes, tab, mnemonic. Every x87 mnemonic starts with f (and
# none of the processor's own does); wait waits for the unit too.
string(REGEX MATCHALL "\t[0-9a-f][0-9a-f ]*\t(f[a-z0-9]*|wait)[ \n][^\n]*" found "${listing}")
# But the FS segment prefix, which objdump shows as a word of its own (the start-up's
# message, in the code segment, decodes as one).
list(FILTER found EXCLUDE REGEX "^\t[0-9a-f ]*\tfs ")
list(LENGTH found count)
if(count GREATER 0)
  list(SUBLIST found 0 10 first)
  string(REPLACE ";" "\n" first "${first}")
  message(FATAL_ERROR "${OBJECT} holds ${count} x87 instructions, among them:\n${first}")
endif()
string(REGEX MATCHALL "\n[0-9a-f]+ <[^>]+>:" functions "${listing}")
list(LENGTH functions function_count)
message(STATUS "no x87 instruction in ${function_count} functions")
