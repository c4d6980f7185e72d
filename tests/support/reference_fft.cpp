// The literal transcription of the kernel's steps (see reference_fft.h): decimation in
// frequency, twiddles by recurrence, extended intermediates, one rounding per store.
#include "tests/support/reference_fft.h"

#include <cmath>
#include <cstdint>

namespace {

// pi to more digits than any long double format holds; rounded once, at compile time.
constexpr long double PI_EXTENDED = 3.141592653589793238462643383279502884197L;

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

// The partial tangent of theta as a ratio ty/tx. tanl yields tan itself, so tx = 1.
void partial_tangent(long double theta, long double* ty, long double* tx)
{
    *ty = std::tan(theta);
    *tx = 1.0L;
}

}  // namespace

int16_t reference_complex_fft(ComplexSample* samples, int16_t n, int16_t direction)
{
    ComplexSample* x = samples;

    if (!size_accepted(n)) return FFT_BAD_SIZE;
    if (misplaced(samples, n)) return FFT_BAD_PLACEMENT;
    const uint16_t count = static_cast<uint16_t>(n);

    // The inverse scales its input, not its output. 1/n is a power of two.
    if (direction == FFT_INVERSE) {
        const long double q = 1.0L / n;
        for (uint16_t k = 0; k < count; ++k) {
            x[k].re = static_cast<float>(x[k].re * q);
            x[k].im = static_cast<float>(x[k].im * q);
        }
    }

    const uint16_t m = stage_count(n);

    // Base twiddle (cos, sin) of pi/n: the call's only transcendental evaluation.
    long double ty, tx;
    partial_tangent(PI_EXTENDED / n, &ty, &tx);
    const long double h = std::sqrt(ty * ty + tx * tx);
    long double c = tx / h;
    long double s = ty / h;
    if (direction != FFT_FORWARD) s = -s;

    uint16_t le2 = count;
    for (uint16_t stage = 0; stage < m; ++stage) {
        const uint16_t le = le2;
        le2 = static_cast<uint16_t>(le2 >> 1);

        // Stage twiddle of angle 2*pi/le by the double-angle formulas; never rounded.
        const long double wi = (c * s) + (c * s);
        const long double wr = 1.0L - (s * s + s * s);
        long double ur = wr;
        long double ui = wi;

        // Column k = 0: the twiddle is 1, so nothing is multiplied.
        for (uint16_t i = 0; i < count; i = static_cast<uint16_t>(i + le)) {
            const uint16_t ip = static_cast<uint16_t>(i + le2);
            const long double are = x[i].re;
            const long double bre = x[ip].re;
            x[i].re = static_cast<float>(are + bre);
            x[ip].re = static_cast<float>(are - bre);
            const long double aim = x[i].im;
            const long double bim = x[ip].im;
            x[i].im = static_cast<float>(aim + bim);
            x[ip].im = static_cast<float>(aim - bim);
        }

        // Columns k = 1 .. le2-1; empty on the last stage, where le2 is 1.
        if (stage != m - 1) {
            for (uint16_t k = 1; k < le2; ++k) {
                for (uint16_t i = k; i < count; i = static_cast<uint16_t>(i + le)) {
                    const uint16_t ip = static_cast<uint16_t>(i + le2);
                    // The differences stay in extended precision; they are not stored.
                    const long double tr = static_cast<long double>(x[i].re) - x[ip].re;
                    const long double ti = static_cast<long double>(x[i].im) - x[ip].im;
                    x[i].re = static_cast<float>(static_cast<long double>(x[i].re) + x[ip].re);
                    x[i].im = static_cast<float>(static_cast<long double>(x[i].im) + x[ip].im);
                    // (tr, ti) times the conjugate of u, rounded once, here, when stored.
                    x[ip].re = static_cast<float>(ti * ui + ur * tr);
                    x[ip].im = static_cast<float>(ti * ur - tr * ui);
                }
                // Advance the running twiddle; its rounding accumulates in extended.
                const long double next_ur = ur * wr - ui * wi;
                const long double next_ui = ui * wr + ur * wi;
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
