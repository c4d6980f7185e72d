// The complex FFT kernel: decimation in frequency, twiddles by recurrence, x87 extended
// intermediates, one rounding per stored result.
//
// The steps and every operation that produces a value are those of the literal reading
// (kept as the tests' oracle); only the order of work that is independent, and the way
// values move, are chosen for speed. Each such choice says why beside it.
#include "kernel/complex_fft.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// pi to more digits than any long double format holds; rounded once, at compile time.
constexpr long double PI_EXTENDED = 3.141592653589793238462643383279502884197L;

constexpr unsigned MAX_STAGES = 13;  // log2 8192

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
unsigned stage_count(int16_t n)
{
    unsigned m = 2;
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

// Stores a value rounded to single precision: the one rounding of each butterfly result.
inline void store(float* to, long double value)
{
    *to = static_cast<float>(value);
}

// The k = 0 column, where the twiddle is 1: (a, b) becomes (a + b, a - b).
inline void untwiddled_butterfly(ComplexSample* a, ComplexSample* b)
{
    const long double are = a->re;
    const long double bre = b->re;
    const long double aim = a->im;
    const long double bim = b->im;
    store(&a->re, are + bre);
    store(&b->re, are - bre);
    store(&a->im, aim + bim);
    store(&b->im, aim - bim);
}

// (a, b) becomes (a + b, (a - b) times the conjugate of u), each part rounded once, here,
// when stored; the differences stay in extended precision. The differences are formed
// first, straight from memory: in this order GCC keeps all four loads in the x87 unit
// rather than moving one through the stack.
inline void twiddled_butterfly(ComplexSample* a, ComplexSample* b, long double ur, long double ui)
{
    const long double tr = static_cast<long double>(a->re) - b->re;
    const long double ti = static_cast<long double>(a->im) - b->im;
    store(&a->re, static_cast<long double>(a->re) + b->re);
    store(&a->im, static_cast<long double>(a->im) + b->im);
    store(&b->re, ti * ui + ur * tr);
    store(&b->im, ti * ur - tr * ui);
}

// Exchanges the 8 bytes of two elements. Integer moves: no float is ever loaded.
inline void exchange(ComplexSample* x, unsigned p, unsigned r)
{
    uint64_t a, b;
    std::memcpy(&a, &x[p], sizeof a);
    std::memcpy(&b, &x[r], sizeof b);
    std::memcpy(&x[p], &b, sizeof b);
    std::memcpy(&x[r], &a, sizeof a);
}

// The same, or the same bytes written back unchanged: the bit-reversal order gives an
// unpredictable pattern, which a branch would mispredict about every other time.
inline void exchange_if(ComplexSample* x, unsigned p, unsigned r, bool swap)
{
    uint64_t a, b;
    std::memcpy(&a, &x[p], sizeof a);
    std::memcpy(&b, &x[r], sizeof b);
    const uint64_t to_p = swap ? b : a;
    const uint64_t to_r = swap ? a : b;
    std::memcpy(&x[p], &to_p, sizeof to_p);
    std::memcpy(&x[r], &to_r, sizeof to_r);
}

// v reversed in its low m bits (m <= 16), by swapping ever larger bit groups: no loop
// whose length depends on the data.
inline unsigned reverse_bits(unsigned v, unsigned m)
{
    v = ((v >> 1) & 0x5555u) | ((v & 0x5555u) << 1);
    v = ((v >> 2) & 0x3333u) | ((v & 0x3333u) << 2);
    v = ((v >> 4) & 0x0F0Fu) | ((v & 0x0F0Fu) << 4);
    v = ((v >> 8) & 0x00FFu) | ((v & 0x00FFu) << 8);
    return v >> (16 - m);
}

// The bit-reversal permutation: every element whose index is below its bit-reversed index
// is exchanged with that element. Each pair is exchanged once, so their order does not
// matter. For even i < n/2 with j = rev(i): i+1 pairs with j + n/2 always, while i with j
// and i + n/2 + 1 with j + n/2 + 1 pair exactly when i < j; every pair is one of these.
void bit_reverse(ComplexSample* x, unsigned count, unsigned m)
{
    const unsigned half = count / 2;
    for (unsigned i = 0; i < half; i += 2) {
        const unsigned j = reverse_bits(i, m);
        exchange(x, i + 1, j + half);
        const bool below = i < j;
        exchange_if(x, i, j, below);
        exchange_if(x, i + half + 1, j + half + 1, below);
    }
}

}  // namespace

int16_t complex_fft(ComplexSample* samples, int16_t n, int16_t direction)
{
    ComplexSample* x = samples;

    if (!size_accepted(n)) return FFT_BAD_SIZE;
    if (misplaced(samples, n)) return FFT_BAD_PLACEMENT;
    const unsigned count = static_cast<uint16_t>(n);

    // The inverse scales its input, not its output. q = 1/n is a power of two, so a float
    // times q rounded once to float is the extended product rounded once: single
    // precision gives the same bits, and a whole vector of them at a time. A pass of its
    // own, so that stage 0 reads the rounded values back from memory: an x87 build may
    // otherwise hand a butterfly the product still unrounded in a register.
    if (direction == FFT_INVERSE) {
        const float q = static_cast<float>(1.0L / n);
        for (unsigned k = 0; k < count; ++k) {
            x[k].re *= q;
            x[k].im *= q;
        }
    }

    const unsigned m = stage_count(n);

    // Base twiddle (cos, sin) of pi/n: the call's only transcendental evaluation.
    long double ty, tx;
    partial_tangent(PI_EXTENDED / n, &ty, &tx);
    const long double h = std::sqrt(ty * ty + tx * tx);
    long double c = tx / h;
    long double s = ty / h;
    if (direction != FFT_FORWARD) s = -s;

    // Every stage twiddle of angle 2*pi/le by the double-angle formulas, computed up front:
    // the chain does not depend on the data, and as locals the values stay in extended
    // precision without being spilled and reloaded around every column.
    long double stage_wr[MAX_STAGES];
    long double stage_wi[MAX_STAGES];
    for (unsigned stage = 0; stage < m; ++stage) {
        stage_wi[stage] = (c * s) + (c * s);
        stage_wr[stage] = 1.0L - (s * s + s * s);
        c = stage_wr[stage];  // half the next stage's angle: the next base pair
        s = stage_wi[stage];
    }

    unsigned le2 = count;
    for (unsigned stage = 0; stage < m; ++stage) {
        const unsigned le = le2;
        le2 >>= 1;
        const long double wr = stage_wr[stage];
        const long double wi = stage_wi[stage];

        // Column k = 0: the twiddle is 1, so nothing is multiplied.
        for (unsigned i = 0; i < count; i += le) untwiddled_butterfly(&x[i], &x[i + le2]);

        // Columns k = 1 .. le2-1; empty on the last stage, where le2 is 1.
        long double ur = wr;
        long double ui = wi;
        for (unsigned k = 1; k < le2; ++k) {
            for (unsigned i = k; i < count; i += le) twiddled_butterfly(&x[i], &x[i + le2], ur, ui);
            // Advance the running twiddle; its rounding accumulates in extended precision.
            const long double next_ur = ur * wr - ui * wi;
            const long double next_ui = ui * wr + ur * wi;
            ur = next_ur;
            ui = next_ui;
        }
    }

    bit_reverse(x, count, m);
    return FFT_OK;
}
