// 128-by-64-bit division from 64-by-32-bit steps, for targets with neither a 128-bit
// dividing instruction nor a 128-bit integer type (i686). Long division in base 2^32 on
// a normalised divisor: each quotient digit estimated from the top digits, then
// corrected at most twice.
#include "softx87/softx87.h"

namespace sx_detail {

uint64_t div_128_by_64_portable(uint64_t hi, uint64_t lo, uint64_t d, uint64_t* remainder)
{
    const uint64_t base = uint64_t{1} << 32;
    int s = clz64(d);
    d <<= s;
    uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
    uint64_t n32 = s ? (hi << s) | (lo >> (64 - s)) : hi;  // hi < d: still below d after the shift
    uint64_t n10 = lo << s;
    uint64_t n1 = n10 >> 32, n0 = n10 & 0xFFFFFFFFu;

    uint64_t q1 = n32 / d1, rhat = n32 - q1 * d1;
    while (q1 >= base || q1 * d0 > ((rhat << 32) | n1)) {
        --q1;
        rhat += d1;
        if (rhat >= base) break;
    }
    uint64_t n21 = (n32 << 32) + n1 - q1 * d;  // exact modulo 2^64, and below d

    uint64_t q0 = n21 / d1;
    rhat = n21 - q0 * d1;
    while (q0 >= base || q0 * d0 > ((rhat << 32) | n0)) {
        --q0;
        rhat += d1;
        if (rhat >= base) break;
    }
    *remainder = ((n21 << 32) + n0 - q0 * d) >> s;
    return (q1 << 32) + q0;
}

}  // namespace sx_detail
