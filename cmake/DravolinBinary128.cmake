# binary128 for the benchmarks' kernel over it (bench/binary128_ext.h) and the test of its
# bit-level functions: long double where that is binary128 already, else __float128
# through libquadmath where the compiler has both. Sets DRAVOLIN_HAVE_QUADMATH (cached).
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LIBRARIES quadmath)
check_cxx_source_compiles([[
extern "C" __float128 sqrtq(__float128);
extern "C" __float128 tanq(__float128);
int main() { volatile __float128 x = 2; return sqrtq(tanq(x)) > 0 ? 0 : 1; }
]] DRAVOLIN_HAVE_QUADMATH)
unset(CMAKE_REQUIRED_LIBRARIES)

# A target that includes bench/binary128_ext.h: __float128 and libquadmath, where found.
function(dravolin_use_binary128 target)
  if(DRAVOLIN_HAVE_QUADMATH)
    target_compile_definitions(${target} PRIVATE DRAVOLIN_HAVE_QUADMATH)
    target_link_libraries(${target} PRIVATE quadmath)
  endif()
endfunction()
