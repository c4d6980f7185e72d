# Fails when the program holds a kernel instance that only the tests and benchmarks use:
# the comparison instances, or the kernel over the software x87 where the program
# computes on the hardware one.
#   cmake -DNM=... -DPROGRAM=... -DCOMPUTES_ON_X87=0|1 -P check_program_symbols.cmake
execute_process(COMMAND ${NM} -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed with status ${status}")
endif()
set(unwanted "complex_fft_software_x87|complex_fft_hardware_x87")
if(COMPUTES_ON_X87)
  string(APPEND unwanted "|complex_fft_over<SoftX87>")
endif()
string(REGEX MATCHALL "[^\n]*(${unwanted})[^\n]*" found "${symbols}")
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "the program holds comparison instances of the kernel:\n${found}")
endif()
if(NOT symbols MATCHES "complex_fft\\(")
  message(FATAL_ERROR "complex_fft is not among the program's symbols: is it stripped?")
endif()
