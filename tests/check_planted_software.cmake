# dravolin-check with a fault planted in the software x87: for each plant a copy of
# softx87/ with one line changed, and the kernel, the check and check_planted.cpp built
# over that copy (its folder ahead of the real one on the include path), so that every
# inline path the kernel and the probes take is the planted one. Included from
# tests/CMakeLists.txt; defines check_planted_software_<plant> for each plant below.
#
# Each plant: its name, the file in softx87/, the text found there (every place it is
# found) and what replaces it.
set(dravolin_software_plants
  "ties-away~internal/primitives.h~return extra > HALF - (sig & 1)~return static_cast<void>(sig), extra >= HALF"
  "products-sticky~internal/products.h~round_significand(&sig_p, &p.exponent, p.lo)~round_significand(&sig_p, &p.exponent, p.lo & HALF)"
  "multiply-sticky~internal/multiply.h~round_pack_raise(p.sign, p.exponent, p.hi, p.lo)~round_pack_raise(p.sign, p.exponent, p.hi, p.lo & HALF)"
  "float-store-tie-away~internal/store.h~bits += low > 0x8000000000u - ((m >> 40) & 1)~bits += low >= 0x8000000000u"
  "no-denormal-on-load~load.cpp~raised |= SX_DENORMAL~raised |= 0u"
  # One the probes cannot see: the fused k = 0 butterfly's last bit, which only the
  # transforms show.
  "untwiddled-bit~internal/butterfly.h~*bim = host_float_add(a_im, -b_im)~*bim = bits_float(float_bits(host_float_add(a_im, -b_im)) ^ 1u)")

file(GLOB dravolin_softx87_files RELATIVE ${PROJECT_SOURCE_DIR}/softx87
     ${PROJECT_SOURCE_DIR}/softx87/*.h ${PROJECT_SOURCE_DIR}/softx87/*.cpp ${PROJECT_SOURCE_DIR}/softx87/internal/*.h)
get_target_property(dravolin_softx87_sources dravolin_softx87 SOURCES)
set(dravolin_planted_check_sources
  ${PROJECT_SOURCE_DIR}/check/check.cpp ${PROJECT_SOURCE_DIR}/check/probes.cpp
  ${PROJECT_SOURCE_DIR}/check/transforms.cpp ${PROJECT_SOURCE_DIR}/check/x87_side.cpp
  ${PROJECT_SOURCE_DIR}/check/x87_unit.cpp ${PROJECT_SOURCE_DIR}/kernel/complex_fft.cpp
  ${PROJECT_SOURCE_DIR}/kernel/complex_fft_variants.cpp)
# The options the real targets give these files in their own folders.
set_source_files_properties(${PROJECT_SOURCE_DIR}/check/x87_side.cpp
                            PROPERTIES COMPILE_OPTIONS "${DRAVOLIN_PLAIN_FP_OPTIONS}")
set_source_files_properties(${PROJECT_SOURCE_DIR}/kernel/complex_fft.cpp
                            ${PROJECT_SOURCE_DIR}/kernel/complex_fft_variants.cpp
                            PROPERTIES COMPILE_OPTIONS "${DRAVOLIN_KERNEL_SPEED_OPTIONS}")

set(DRAVOLIN_SOFTWARE_PLANTS "")
foreach(plant_line IN LISTS dravolin_software_plants)
  string(REPLACE "~" ";" fields "${plant_line}")
  list(GET fields 0 plant)
  list(GET fields 1 planted_file)
  list(GET fields 2 found)
  list(GET fields 3 replacement)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/planted/${plant})
  foreach(name IN LISTS dravolin_softx87_files)
    file(READ ${PROJECT_SOURCE_DIR}/softx87/${name} text)
    if(name STREQUAL planted_file)
      string(FIND "${text}" "${found}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "plant ${plant}: softx87/${name} no longer holds \"${found}\"")
      endif()
      string(REPLACE "${found}" "${replacement}" text "${text}")
    endif()
    file(CONFIGURE OUTPUT ${root}/softx87/${name} CONTENT "${text}" @ONLY)
  endforeach()
  set(planted_sources "")
  foreach(source IN LISTS dravolin_softx87_sources)
    list(APPEND planted_sources ${root}/softx87/${source})
    # A lane's instruction set, as softx87/ compiles the source.
    get_source_file_property(options ${PROJECT_SOURCE_DIR}/softx87/${source} DIRECTORY ${PROJECT_SOURCE_DIR}/softx87
                             COMPILE_OPTIONS)
    if(options)
      set_source_files_properties(${root}/softx87/${source} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
  endforeach()
  set(target check_planted_software_${plant})
  add_executable(${target} check_planted.cpp ${dravolin_planted_check_sources} ${planted_sources})
  dravolin_test_target(${target})
  target_include_directories(${target} BEFORE PRIVATE ${root} ${DRAVOLIN_CHECK_GENERATED_DIR})
  target_link_libraries(${target} PRIVATE dravolin_check_core)
  dravolin_link_outside_world(${target} dravolin_platform_os)
  list(APPEND DRAVOLIN_SOFTWARE_PLANTS ${plant})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/softx87 ${PROJECT_SOURCE_DIR}/softx87/internal)
