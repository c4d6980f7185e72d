# Installation and packaging: the program, its manual page and its user's guide, and a
# Debian package of the three (cpack -G DEB).
include(GNUInstallDirs)

# The manual page names the user's guide where this build installs it.
set(DRAVOLIN_DOC_PATH "${CMAKE_INSTALL_FULL_DOCDIR}/DRAVOLIN.TXT")
configure_file(docs/dravolin.1.in ${PROJECT_BINARY_DIR}/docs/dravolin.1 @ONLY)

# Manual pages are installed compressed, as Debian's policy asks; -n keeps the archive
# free of a time stamp, so the package is the same from build to build.
find_program(DRAVOLIN_GZIP gzip)
if(DRAVOLIN_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/docs/dravolin.1.gz
                     COMMAND ${DRAVOLIN_GZIP} -9n -c ${PROJECT_BINARY_DIR}/docs/dravolin.1
                             > ${PROJECT_BINARY_DIR}/docs/dravolin.1.gz
                     DEPENDS ${PROJECT_BINARY_DIR}/docs/dravolin.1
                     COMMENT "Compressing the manual page")
  add_custom_target(dravolin_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/docs/dravolin.1.gz)
  set(DRAVOLIN_MANUAL ${PROJECT_BINARY_DIR}/docs/dravolin.1.gz)
else()
  set(DRAVOLIN_MANUAL ${PROJECT_BINARY_DIR}/docs/dravolin.1)
endif()

# dravolin-check's manual page, made the same way.
configure_file(docs/dravolin-check.1.in ${PROJECT_BINARY_DIR}/docs/dravolin-check.1 @ONLY)
if(DRAVOLIN_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/docs/dravolin-check.1.gz
                     COMMAND ${DRAVOLIN_GZIP} -9n -c ${PROJECT_BINARY_DIR}/docs/dravolin-check.1
                             > ${PROJECT_BINARY_DIR}/docs/dravolin-check.1.gz
                     DEPENDS ${PROJECT_BINARY_DIR}/docs/dravolin-check.1
                     COMMENT "Compressing the check's manual page")
  add_custom_target(dravolin_check_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/docs/dravolin-check.1.gz)
  list(APPEND DRAVOLIN_MANUAL ${PROJECT_BINARY_DIR}/docs/dravolin-check.1.gz)
else()
  list(APPEND DRAVOLIN_MANUAL ${PROJECT_BINARY_DIR}/docs/dravolin-check.1)
endif()

# The package's changelog, compressed as Debian's policy asks (docs/changelog.Debian).
if(DRAVOLIN_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/docs/changelog.Debian.gz
                     COMMAND ${DRAVOLIN_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/changelog.Debian
                             > ${PROJECT_BINARY_DIR}/docs/changelog.Debian.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/changelog.Debian
                     COMMENT "Compressing the package's changelog")
  add_custom_target(dravolin_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/docs/changelog.Debian.gz)
  set(DRAVOLIN_CHANGELOG ${PROJECT_BINARY_DIR}/docs/changelog.Debian.gz)
endif()

install(TARGETS dravolin dravolin-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's version notes (.comment) say nothing to a user; the installed program
# goes without them, as Debian's packages do. The program's code is untouched.
if(CMAKE_OBJCOPY)
  foreach(program dravolin dravolin-check)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}${CMAKE_EXECUTABLE_SUFFIX}\"
                  COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()
install(FILES ${DRAVOLIN_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The user's guide; the README is the developer's page (cmake, sudo) and stays out.
install(FILES DRAVOLIN.TXT docs/copyright ${DRAVOLIN_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The package's word to lintian (docs/lintian-overrides says why), where a package is
# what the build is for.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  install(FILES docs/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME dravolin)
endif()

set(CPACK_PACKAGE_NAME dravolin)
set(CPACK_PACKAGE_VENDOR "The Dravolin team")
set(CPACK_PACKAGE_CONTACT "The Dravolin team <dravolin@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "floating-point accuracy check and FFT speed benchmark")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# The licence (docs/copyright) allows no changed copies, which Debian's Free Software
# Guidelines ask for: the package belongs in non-free.
set(CPACK_DEBIAN_PACKAGE_SECTION non-free/utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary first; this is the long description under it.
# Lines of at most 80 characters, as lintian asks.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "dravolin checks a computer's floating-point arithmetic with a 64-point FFT
round trip in 80-bit extended precision, then times 1024-point
forward-and-inverse transforms for at least 5 seconds and reports the rate in
dravolins (millions of floating-point operations per second) and the time per
transform. Its companion dravolin-check holds the machine's x87 to dravolin's
software x87, bit for bit, and names what differs: an emulator's or an old
coprocessor's arithmetic.")
# The same package from every build of a commit: CPack dates every file and member by
# SOURCE_DATE_EPOCH, which cmake/DravolinPackageDate.cmake sets at packaging time from
# the last commit's date unless the environment gives one.
set(CPACK_DRAVOLIN_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DravolinPackageDate.cmake)
# And the same modes whatever the builder's umask: the files' and folders'
# (cmake/DravolinPackageModes.cmake) and the Debian package's own members'
# (cmake/DravolinPackageMembers.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DravolinPackageModes.cmake)
if(CMAKE_AR)
  set(CPACK_DRAVOLIN_AR ${CMAKE_AR})
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DravolinPackageMembers.cmake)
endif()
include(CPack)
