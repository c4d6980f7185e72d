# Run by cpack (CPACK_POST_BUILD_SCRIPTS) once it has made the package: the Debian
# package's three members (debian-binary, control.tar.gz, data.tar.gz) written again by ar
# in its deterministic mode, each 0644, owned by 0 and dated 0. cpack takes each member's
# mode from the file it wrote, which the builder's umask cuts (0600 under umask 077).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(work "${package}.members")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND "${CPACK_DRAVOLIN_AR}" x "${package}" WORKING_DIRECTORY "${work}"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${package}")
  execute_process(COMMAND "${CPACK_DRAVOLIN_AR}" qcDS "${package}" debian-binary control.tar.gz data.tar.gz
                  WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${work}")
endforeach()
