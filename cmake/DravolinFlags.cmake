# Compiler settings shared by every target. The arithmetic is the product: nothing here
# may relax IEEE semantics (no -ffast-math, no -Ofast).

# Contracting a*b+c into a fused multiply-add would skip a rounding the design prescribes.
add_compile_options(-ffp-contract=off)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Without it Clang folds and moves operations that must trap where they stand.
  add_compile_options(-ffp-exception-behavior=strict)
endif()

# Warnings and, for production code, no exceptions or RTTI: the code uses neither.
function(dravolin_production_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -fno-exceptions -fno-rtti)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
