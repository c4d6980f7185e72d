# The DOS programs with no DOS: on the boot floppy's loader (platform/dos/boot/), under PC
# emulators whose x87s are not DOSBox's, each where it is installed (a missing one is a
# skip, status 77): Bochs 2.7 (an exact x87), QEMU's TCG and v86 (npm, in tests/dos/v86,
# `npm ci` there), with the reports each gives pinned in tests/check_reports/ (rewritten by
# tests/pin_x87_reports.py). Included from tests/dos/CMakeLists.txt. Under Bochs a
# run of DRAVCHK.EXE takes about 29 s, under QEMU 3 s and v86 5 s; a floppy's whole
# run 31, 9 and 10 s (docs/port-dos.md); the emulated 5 seconds of the timed loop are
# seconds of the emulated clock.
if(NOT DRAVOLIN_BOOT_FLOPPY)
  return()
endif()
set(on_bios ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/run_on_bios.py --boot-dir ${PROJECT_BINARY_DIR}/boot)
set(reports ${DRAVOLIN_TESTS}/check_reports)
file(STRINGS ${reports}/x87_statuses.txt pinned_statuses)
foreach(line IN LISTS pinned_statuses)
  string(REGEX MATCH "^([a-z0-9_]+) ([0-9]+)$" found "${line}")
  set(pinned_status_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()

# The shipped floppy booted as a user boots it: both programs, the check's report pinned
# and the program's texts the Linux build's, figures aside; under QEMU the screen after
# it as a PNG (tests/boot_floppy_qemu.png). The software instance's report is the same on
# every emulator (DOSBox's too).
foreach(emulator bochs qemu v86)
  if(DRAVOLIN_SOFT_X87)
    set(report ${reports}/dosbox_software.txt)
    set(status 0)
  else()
    set(pin ${emulator})
    if(emulator STREQUAL "bochs")
      set(pin bochs_x87)
    elseif(emulator STREQUAL "qemu")
      set(pin qemu_tcg)
    endif()
    set(report ${reports}/${pin}.txt)
    set(status ${pinned_status_${pin}})
  endif()
  add_test(NAME dos_boot_floppy_${emulator}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_boot_floppy.py --emulator ${emulator}
                   --image ${PROJECT_BINARY_DIR}/DRAVBOOT.IMG --report ${report} --check-status ${status}
                   --head ${DRAVOLIN_TESTS}/expected_run_head.txt
                   --result-line ${DRAVOLIN_TESTS}/expected_result_line.txt
                   --screenshot ${PROJECT_BINARY_DIR}/tests/boot_floppy_${emulator}.png)
  set_tests_properties(dos_boot_floppy_${emulator} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()

# The check alone on a harness's floppy under QEMU, its status through isa-debug-exit too.
if(DRAVOLIN_SOFT_X87)
  set(report ${reports}/dosbox_software.txt)
  set(status 0)
else()
  set(report ${reports}/qemu_tcg.txt)
  set(status ${pinned_status_qemu_tcg})
endif()
add_test(NAME dos_check_on_qemu
         COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${on_bios};--emulator;qemu" -DPROGRAM=${PROJECT_BINARY_DIR}/DRAVCHK.EXE
                 -DLINE_END=CRLF -DEXPECTED_FILE=${report} -DEXPECTED_STATUS=${status}
                 -P ${DRAVOLIN_TESTS}/check_report.cmake)

# The figure follows the emulated speed: Bochs at a fixed IPS and at twice it (its clock
# is its instructions), DRAVOLINS twice as many. The software path's pair is slower.
if(DRAVOLIN_SOFT_X87)
  set(ips 20000000)
else()
  set(ips 5000000)
endif()
add_test(NAME dos_speed_follows_bochs_ips
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_speed_follows_ips.py
                 --boot-dir ${PROJECT_BINARY_DIR}/boot --ips ${ips} ${PROJECT_BINARY_DIR}/DRAVOLIN.EXE)
set_tests_properties(dos_speed_follows_bochs_ips PROPERTIES SKIP_RETURN_CODE 77)

# The fault of the timed loop on the x87 path: under Bochs, whose x87 raises overflow, the
# unmasked exception reaches the program as IRQ 13 (INT 75h, counted by the loader on its
# way to the program's handler), which reports it as on DOS. QEMU 7.2's TCG aborts the
# whole emulator on an unmasked x87 exception in real mode (an assertion in
# tcg_handle_interrupt: a fault of QEMU's), so the case is skipped there, with that reason.
if(NOT DRAVOLIN_SOFT_X87)
  add_test(NAME dos_fault_run_irq13_on_bochs
           COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${on_bios};--emulator;bochs;--expect-irq13"
                   -DPROGRAM=${PROJECT_BINARY_DIR}/tests/FAULTX87.EXE
                   -DHEAD_FILE=${DRAVOLIN_TESTS}/expected_run_head.txt -DLINE_END=CRLF
                   -P ${DRAVOLIN_TESTS}/check_fault_run.cmake)
  set(reason "QEMU 7.2 TCG aborts on an unmasked x87 exception in real mode (an assertion in tcg_handle_interrupt,"
             " a fault in QEMU)")
  string(CONCAT reason ${reason})
  add_test(NAME dos_fault_run_irq13_on_qemu
           COMMAND ${Python3_EXECUTABLE} -c "print('skipped: ${reason}'); raise SystemExit(77)")
  set_tests_properties(dos_fault_run_irq13_on_qemu PROPERTIES SKIP_RETURN_CODE 77)
endif()

# Ctrl+C and Ctrl+Break in the timed loop (STOPRUN.EXE puts them in the BIOS's keyboard
# buffer, or raises INT 1Bh as the BIOS does for Ctrl+Break) stop the run as on DOS with
# the loader's services alone: status 130, the text kept.
foreach(how ctrl-c ctrl-break)
  add_test(NAME dos_stop_by_${how}_on_bochs
           COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${on_bios};--emulator;bochs" -DPROGRAM=${PROJECT_BINARY_DIR}/tests/STOPRUN.EXE
                   -DHOW=${how} -DHEAD_FILE=${DRAVOLIN_TESTS}/expected_run_head.txt
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/check_stop_run.cmake)
endforeach()
