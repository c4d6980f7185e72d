# Checks that the code of the timed loop calls no library routine for a copy or a fill:
# memcpy, memset and memmove are the freestanding runtime's loops on DOS, where a hosted
# build has a move or two, so one left in the loop would make the DOS figure measure the
# runtime's copies instead of the arithmetic. OBJECTS: the object files, separated by
# commas; those of the folders the loop runs through (the driver's measurement, the
# kernel, the extended type and the software x87) are read, by their relocations, which
# name every routine an object calls.
#   cmake -DOBJDUMP=... -DOBJECTS=a.obj,b.obj,... -P check_no_library_copies.cmake
string(REPLACE "," ";" objects "${OBJECTS}")
list(FILTER objects INCLUDE REGEX "/(driver|kernel|extended|measure|softx87)/[^/]+\\.obj$")
list(LENGTH objects object_count)
if(object_count EQUAL 0)
  message(FATAL_ERROR "none of the objects given is of the timed loop's folders:\n${OBJECTS}")
endif()
set(calls "")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${OBJDUMP} -dr -M i8086 ${object} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
  endif()
  # A relocation line: address, colon, type, symbol (objdump -dr prints each under its
  # instruction).
  string(REGEX MATCHALL "\t[0-9a-f]+: R_386_[A-Z0-9]+\t(memcpy|memset|memmove)[^\n]*" found "${listing}")
  foreach(call IN LISTS found)
    string(STRIP "${call}" call)
    list(APPEND calls "${object}: ${call}")
  endforeach()
endforeach()
list(LENGTH calls count)
if(count GREATER 0)
  string(REPLACE ";" "\n" calls "${calls}")
  message(FATAL_ERROR "${count} call(s) of the runtime's copies in the timed loop's code:\n${calls}")
endif()
message(STATUS "no call of memcpy, memset or memmove in ${object_count} objects")
