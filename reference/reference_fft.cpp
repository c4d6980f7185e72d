// The literal transcription of the kernel's steps (see reference_fft.h): decimation in
// frequency, twiddles by recurrence, extended intermediates, one rounding per store.
#include "reference/reference_fft.h"

#include <cstdint>

#include "extended/extended.h"

namespace {

// Accepts 4, 8, ..., 8192 by doubling a candidate until it matches or passes the top.
bool size_accepted(int16_t n)
{
    int16_t candidate = FFT_MIN_POINTS;
    for (;;) {
        if (n == candidate) return true;
        if (candidate >= FFT_MAX_POINTS) return false;  // signed: catches n <= 0 too
        candidate = static_cast<int16_t>(candidate * 2);
    }
}

// m = log2 n, found by walking the same candidates from 4 (m = 2) upwards.
uint16_t stage_count(int16_t n)
{
    uint16_t m = 2;
    for (int16_t candidate = FFT_MIN_POINTS; candidate != n;
         candidate = static_cast<int16_t>(candidate * 2)) {
        ++m;
    }
    return m;
}

bool misplaced(const ComplexSample* samples, int16_t n)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(samples);
    return n == FFT_MAX_POINTS && (address & (FFT_MAX_PLACEMENT_ALIGN - 1)) != 0;
}

}  // namespace

int16_t reference_complex_fft(ComplexSample* samples, int16_t n, int16_t direction)
{
    ComplexSample* x = samples;

    if (!size_accepted(n)) return FFT_BAD_SIZE;
    if (misplaced(samples, n)) return FFT_BAD_PLACEMENT;
    const uint16_t count = static_cast<uint16_t>(n);
    const Extended one = ext_from_int<Extended>(1);

    // The inverse scales its input, not its output. 1/n is a power of two.
    if (direction == FFT_INVERSE) {
        const Extended q = one / ext_from_int<Extended>(n);
        for (uint16_t k = 0; k < count; ++k) {
            x[k].re = ext_to_float(ext_from_float<Extended>(x[k].re) * q);
            x[k].im = ext_to_float(ext_from_float<Extended>(x[k].im) * q);
        }
    }

    const uint16_t m = stage_count(n);

    // Base twiddle (cos, sin) of pi/n: the call's only transcendental evaluation.
    Extended ty, tx;
    ext_partial_tangent(ext_pi<Extended>() / ext_from_int<Extended>(n), &ty, &tx);
    const Extended h = ext_sqrt(ty * ty + tx * tx);
    Extended c = tx / h;
    Extended s = ty / h;
    if (direction != FFT_FORWARD) s = -s;

    uint16_t le2 = count;
    for (uint16_t stage = 0; stage < m; ++stage) {
        const uint16_t le = le2;
        le2 = static_cast<uint16_t>(le2 >> 1);

        // Stage twiddle of angle 2*pi/le by the double-angle formulas; never rounded.
        const Extended wi = (c * s) + (c * s);
        const Extended wr = one - (s * s + s * s);
        Extended ur = wr;
        Extended ui = wi;

        // Column k = 0: the twiddle is 1, so nothing is multiplied.
        for (uint16_t i = 0; i < count; i = static_cast<uint16_t>(i + le)) {
            const uint16_t ip = static_cast<uint16_t>(i + le2);
            const Extended are = ext_from_float<Extended>(x[i].re);
            const Extended bre = ext_from_float<Extended>(x[ip].re);
            x[i].re = ext_to_float(are + bre);
            x[ip].re = ext_to_float(are - bre);
            const Extended aim = ext_from_float<Extended>(x[i].im);
            const Extended bim = ext_from_float<Extended>(x[ip].im);
            x[i].im = ext_to_float(aim + bim);
            x[ip].im = ext_to_float(aim - bim);
        }

        // Columns k = 1 .. le2-1; empty on the last stage, where le2 is 1.
        if (stage != m - 1) {
            for (uint16_t k = 1; k < le2; ++k) {
                for (uint16_t i = k; i < count; i = static_cast<uint16_t>(i + le)) {
                    const uint16_t ip = static_cast<uint16_t>(i + le2);
                    // The differences stay in extended precision; they are not stored.
                    const Extended tr = ext_from_float<Extended>(x[i].re) - ext_from_float<Extended>(x[ip].re);
                    const Extended ti = ext_from_float<Extended>(x[i].im) - ext_from_float<Extended>(x[ip].im);
                    x[i].re = ext_to_float(ext_from_float<Extended>(x[i].re) + ext_from_float<Extended>(x[ip].re));
                    x[i].im = ext_to_float(ext_from_float<Extended>(x[i].im) + ext_from_float<Extended>(x[ip].im));
                    // (tr, ti) times the conjugate of u, rounded once, here, when stored.
                    x[ip].re = ext_to_float(ti * ui + ur * tr);
                    x[ip].im = ext_to_float(ti * ur - tr * ui);
                }
                // Advance the running twiddle; its rounding accumulates in extended.
                const Extended next_ur = ur * wr - ui * wi;
                const Extended next_ui = ui * wr + ur * wi;
                ur = next_ur;
                ui = next_ui;
            }
        }

        // The stage twiddle has half the next stage's angle: it is the next base pair.
        c = wr;
        s = wi;
    }

    // Bit-reversal permutation into natural order.
    uint16_t rev = 0;
    for (uint16_t fwd = 0; fwd < count - 1; ++fwd) {
        if (fwd < rev) {
            const ComplexSample t = x[fwd];
            x[fwd] = x[rev];
            x[rev] = t;
        }
        uint16_t b = static_cast<uint16_t>(count / 2);
        while (b <= rev) {
            rev = static_cast<uint16_t>(rev - b);
            b = static_cast<uint16_t>(b >> 1);
        }
        rev = static_cast<uint16_t>(rev + b);
    }

    return FFT_OK;
}
