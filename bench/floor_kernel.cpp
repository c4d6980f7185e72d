// The throughput floor kernel (see floor_kernel.h).
#include "bench/floor_kernel.h"

#include <cmath>
#include <cstring>

// Scales the samples by 1/n for an inverse call, then runs log2 n stages of in-place radix-2
// butterflies over spans of n, n/2 and so on down to 2, and last moves the samples into
// bit-reversed order. The pair c, s carries the angle from stage to stage, and a stage's columns
// share nothing but its wr and wi. The halving spans need n to be a power of two.
void floor_fft(ComplexSample* samples, int16_t n, int16_t direction)
{
    ComplexSample* x = samples;
    const unsigned count = static_cast<unsigned>(n);
    if (direction == FFT_INVERSE) {
        const float q = static_cast<float>(1.0L / n);
        for (unsigned k = 0; k < count; ++k) {
            x[k].re *= q;
            x[k].im *= q;
        }
    }
    unsigned m = 0;
    while ((1u << m) < count) ++m;

    const long double theta = 3.141592653589793238462643383279502884197L / n;
    const long double ty = std::tan(theta);
    const long double h = std::sqrt(ty * ty + 1.0L);
    // Cosine and sine of theta from its tangent alone: for n = 4, ty = 1 and h = 1.41421, so both
    // are 0.70711.
    long double c = 1.0L / h;
    long double s = ty / h;
    if (direction != FFT_FORWARD) s = -s;

    unsigned le2 = count;
    for (unsigned stage = 0; stage < m; ++stage) {
        const unsigned le = le2;
        le2 >>= 1;
        // The double-angle formulas, so the first stage works at 2 pi/n and each later one at
        // twice the angle before. For n = 4 the stages give (wr, wi) = (0, 1), then (-1, 0), up to
        // rounding.
        const long double wi = (c * s) + (c * s);
        const long double wr = 1.0L - (s * s + s * s);
        for (unsigned i = 0; i < count; i += le) {
            const unsigned ip = i + le2;
            const long double are = x[i].re, bre = x[ip].re, aim = x[i].im, bim = x[ip].im;
            x[i].re = static_cast<float>(are + bre);
            x[ip].re = static_cast<float>(are - bre);
            x[i].im = static_cast<float>(aim + bim);
            x[ip].im = static_cast<float>(aim - bim);
        }
        // Column 0 was done above without multiplies; in the last stage le2 is 1 and this loop is
        // empty.
        for (unsigned k = 1; k < le2; ++k) {
            // The recurrence's operations, from the stage twiddle: no chain along k.
            const long double ur = wr * wr - wi * wi;
            const long double ui = wi * wr + wr * wi;
            for (unsigned i = k; i < count; i += le) {
                const unsigned ip = i + le2;
                const long double are = x[i].re, bre = x[ip].re, aim = x[i].im, bim = x[ip].im;
                const long double tr = are - bre;
                const long double ti = aim - bim;
                x[i].re = static_cast<float>(are + bre);
                x[i].im = static_cast<float>(aim + bim);
                x[ip].re = static_cast<float>(ti * ui + ur * tr);
                x[ip].im = static_cast<float>(ti * ur - tr * ui);
            }
        }
        c = wr;
        s = wi;
    }

    // The permutation's moves, branch-free.
    for (unsigned fwd = 0, rev = 0; fwd < count; ++fwd) {
        uint64_t a, b;
        std::memcpy(&a, &x[fwd], 8);
        std::memcpy(&b, &x[rev], 8);
        // Only fwd < rev exchanges; otherwise both samples are written back unchanged. For n = 8,
        // samples 1 and 4 change places at fwd = 1 and stay put at fwd = 4.
        const bool swap = fwd < rev;
        const uint64_t to_fwd = swap ? b : a;
        const uint64_t to_rev = swap ? a : b;
        std::memcpy(&x[fwd], &to_fwd, 8);
        std::memcpy(&x[rev], &to_rev, 8);
        // Adds one to rev with the carry running downwards: for count 8 it goes 0, 4, 2, 6, 1, 5,
        // 3, 7.
        unsigned bit = count >> 1;
        while (bit != 0 && (rev & bit) != 0) {
            rev ^= bit;
            bit >>= 1;
        }
        rev |= bit;
    }
}
