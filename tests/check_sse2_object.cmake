# Lists the symbols that the kernel's SSE2 instance defines for other objects and fails on
# any but its entry, complex_fft_sse2, and the compiler's PIC helpers (__x86.get_pc_thunk.*,
# the same two instructions in every object).
#   cmake -DNM=... -DOBJECTS=... -P check_sse2_object.cmake
execute_process(COMMAND ${NM} --defined-only --extern-only ${OBJECTS}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed with status ${status}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(entry_found FALSE)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  if(name MATCHES "^_Z16complex_fft_sse2P13ComplexSampless$")
    set(entry_found TRUE)
  elseif(NOT name MATCHES "^__x86\\.get_pc_thunk\\.[a-z]+$")
    message(FATAL_ERROR "the SSE2 instance also defines ${name}:\n${symbols}")
  endif()
endforeach()
if(NOT entry_found)
  message(FATAL_ERROR "complex_fft_sse2 is not among the SSE2 instance's symbols:\n${symbols}")
endif()
