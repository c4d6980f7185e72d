# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once it has installed the package's files in its
# staging folder, before it packs them: every folder 0755, whatever the builder's umask.
# install() sets each file's mode itself (0644, the programs 0755), but the folders it
# makes on the way are made by mkdir, which the umask cuts: under umask 077 they would
# be 0700 in the package, and the package would differ from another builder's.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND folders "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                  WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
