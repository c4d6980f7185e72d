# Checks a user's guide as a DOS screen shows it: no line wider than 80 columns (a wider
# one wraps), and, with DOS, no word of the other systems' (signals, time zone files,
# tools a DOS user does not have). CR LF and LF line ends alike.
#   cmake -DGUIDE=... [-DDOS=ON] -P check_guide.cmake
file(STRINGS "${GUIDE}" lines)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(REGEX REPLACE "\r$" "" line "${line}")
  string(LENGTH "${line}" width)
  if(width GREATER 80)
    message(FATAL_ERROR "${GUIDE}:${number}: ${width} columns, wider than a DOS screen:\n${line}")
  endif()
endforeach()
if(DOS)
  file(READ "${GUIDE}" text)
  foreach(word SIGTERM SIGHUP SIGXCPU SIGFPE SIGINT "kill " timeout valgrind "time zone" Ctrl\\+Z POSIX Linux)
    if(text MATCHES "${word}")
      message(FATAL_ERROR "${GUIDE} tells a DOS user of \"${word}\"")
    endif()
  endforeach()
endif()
list(LENGTH lines count)
message(STATUS "${count} lines, none wider than 80 columns")
