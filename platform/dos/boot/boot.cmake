# The boot floppy, DRAVBOOT.IMG: the boot sector and the loader DRAVBOOT.SYS (NASM), and
# the image with the program and the check on it (mtools), for the ZIP; and the function
# the tests make their own floppies with. Included from platform/dos/executables.cmake.
find_program(DRAVOLIN_NASM nasm)
find_program(DRAVOLIN_MFORMAT mformat)
find_program(DRAVOLIN_MCOPY mcopy)
set(DRAVOLIN_BOOT_DIR ${CMAKE_CURRENT_LIST_DIR})
if(NOT DRAVOLIN_NASM OR NOT DRAVOLIN_MFORMAT OR NOT DRAVOLIN_MCOPY)
  message(WARNING "nasm or mtools not found: no boot floppy (DRAVBOOT.IMG) is built")
  set(DRAVOLIN_BOOT_FLOPPY OFF)
  return()
endif()
set(DRAVOLIN_BOOT_FLOPPY ON)

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/boot)
set(DRAVOLIN_BOOT_SECTOR ${PROJECT_BINARY_DIR}/boot/boot_sector.bin)
set(DRAVOLIN_BOOT_LOADER ${PROJECT_BINARY_DIR}/boot/DRAVBOOT.SYS)
set(DRAVOLIN_MAKE_FLOPPY ${DRAVOLIN_BOOT_DIR}/make_floppy.py)
# The loader's code and data end below its first buffer (IVT_SAVE in loader.asm).
set(loader_limit 12288)
add_custom_command(
  OUTPUT ${DRAVOLIN_BOOT_SECTOR}
  COMMAND ${DRAVOLIN_NASM} -w+all -f bin -o ${DRAVOLIN_BOOT_SECTOR} ${DRAVOLIN_BOOT_DIR}/boot_sector.asm
  DEPENDS ${DRAVOLIN_BOOT_DIR}/boot_sector.asm
  COMMENT "Assembling the boot sector" VERBATIM)
add_custom_command(
  OUTPUT ${DRAVOLIN_BOOT_LOADER}
  COMMAND ${DRAVOLIN_NASM} -w+all -f bin -o ${DRAVOLIN_BOOT_LOADER} ${DRAVOLIN_BOOT_DIR}/loader.asm
  COMMAND ${CMAKE_COMMAND} -DFILE=${DRAVOLIN_BOOT_LOADER} -DLIMIT=${loader_limit}
          -P ${DRAVOLIN_BOOT_DIR}/check_size.cmake
  DEPENDS ${DRAVOLIN_BOOT_DIR}/loader.asm ${DRAVOLIN_BOOT_DIR}/check_size.cmake
  COMMENT "Assembling the loader DRAVBOOT.SYS" VERBATIM)
add_custom_target(dravolin_boot_loader ALL DEPENDS ${DRAVOLIN_BOOT_SECTOR} ${DRAVOLIN_BOOT_LOADER})

# dravolin_dos_floppy(<[dir/]NAME.IMG> [TEST] [RUN "NAME.EXE[ arguments]"...] FILES <file>... DEPENDS <target>...)
# A boot floppy under the top of the build tree with the files on it, running the RUN
# programs (or every .EXE among the files) in order; TEST makes it a harness's floppy.
function(dravolin_dos_floppy image)
  cmake_parse_arguments(PARSE_ARGV 1 floppy "TEST" "" "RUN;FILES;DEPENDS")
  set(options "")
  if(floppy_TEST)
    list(APPEND options --test)
  endif()
  foreach(run IN LISTS floppy_RUN)
    list(APPEND options "--run=${run}")
  endforeach()
  get_filename_component(target ${image} NAME_WE)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${image}
    COMMAND ${Python3_EXECUTABLE} ${DRAVOLIN_MAKE_FLOPPY} --boot-sector ${DRAVOLIN_BOOT_SECTOR}
            --loader ${DRAVOLIN_BOOT_LOADER} --output ${PROJECT_BINARY_DIR}/${image} ${options} ${floppy_FILES}
    DEPENDS ${DRAVOLIN_MAKE_FLOPPY} ${DRAVOLIN_BOOT_SECTOR} ${DRAVOLIN_BOOT_LOADER} ${floppy_FILES}
            ${floppy_DEPENDS} dravolin_boot_loader
    COMMENT "Writing the boot floppy ${image}" VERBATIM)
  add_custom_target(floppy_${target} ALL DEPENDS ${PROJECT_BINARY_DIR}/${image})
endfunction()

# The floppy users boot: the check, then the program, as the ZIP has them.
dravolin_dos_floppy(DRAVBOOT.IMG FILES ${PROJECT_BINARY_DIR}/DRAVCHK.EXE ${PROJECT_BINARY_DIR}/DRAVOLIN.EXE
                    DEPENDS DRAVCHK_elf DRAVOLIN_elf)
