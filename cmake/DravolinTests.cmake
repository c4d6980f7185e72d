# The kinds of test, as CTest labels (ctest -L <label>, ctest --print-labels):
#   unit       GoogleTest cases of the code in the process, the outside world scripted:
#              seconds for all of them; the default of dravolin_add_test
#   build      checks of what was built (symbols, object files, executable formats)
#   program    a built program run whole and its output, status or signal checked; the
#              default of dravolin_add_check
#   emulator   run under an emulator or another system's runtime (qemu-user, valgrind,
#              Wine, node, DOSBox): added by itself to every test of a target that has
#              one, and given to the native build's few such runs
#   browser    the web page in a headless browser
#   slow       a few seconds or more each: the real program's 5-second runs among them
#   benchmark  a benchmark binary's smoke run
# The quick set is `ctest --preset <preset> -L unit`.

# Labels of a test that runs on the target, with the emulator's label where it has one.
function(dravolin_test_labels out)
  set(labels ${ARGN})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND labels emulator)
  endif()
  list(REMOVE_DUPLICATES labels)
  set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# A test that is not a GoogleTest binary (those are dravolin_add_test's):
#   dravolin_add_check(<name> [LABELS <label>...] COMMAND <command>...)
# declared as add_test(NAME <name> COMMAND ...) and labelled (program when LABELS is
# not given).
function(dravolin_add_check name)
  # PARSE_ARGV keeps an argument with a semicolon in it (an emulator and its options)
  # one argument.
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "LABELS;COMMAND")
  if(NOT ARG_LABELS)
    set(ARG_LABELS program)
  endif()
  dravolin_test_labels(labels ${ARG_LABELS})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}")
endfunction()

# An object library that compiles each of the headers (paths from the source folder) on
# its own, with nothing before it: a header that leans on an include order stops the
# build.
#   dravolin_headers_alone(<target> <header>...)
function(dravolin_headers_alone target)
  set(checks "")
  foreach(header IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "${header}" name)
    set(check ${CMAKE_CURRENT_BINARY_DIR}/headers_alone/${name}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"  // and nothing before it\n")
    list(APPEND checks ${check})
  endforeach()
  add_library(${target} OBJECT ${checks})
endfunction()
