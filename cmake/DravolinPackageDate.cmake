# Read by cpack before it packages (CPACK_PROJECT_CONFIG_FILE): the date every file of the
# package carries, SOURCE_DATE_EPOCH, from the environment when it is set there, else from
# the last commit of the sources, so that two builds of one commit give the same package
# to the byte. Outside a git checkout the files keep their build times.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(DRAVOLIN_GIT git)
  if(DRAVOLIN_GIT)
    execute_process(COMMAND ${DRAVOLIN_GIT} -C "${CPACK_DRAVOLIN_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND epoch MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    endif()
  endif()
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(STATUS "dravolin: no SOURCE_DATE_EPOCH and no git history: the package's files keep their build times")
endif()
