# The one test of a build that found no GoogleTest: it fails, saying so, so that the suite
# that ran (the checks of the programs, which need no GoogleTest) is not taken for the
# whole suite, whose unit tests are most of it.
#   cmake -DWHY=<what was not found> -P check_unit_tests_built.cmake
message(FATAL_ERROR "the unit tests are not built: ${WHY}. The other tests ran without them. Install "
                    "GoogleTest (Debian: apt install libgtest-dev) and configure again, or configure "
                    "with -DDRAVOLIN_BUILD_TESTS=OFF to build the programs without any test.")
