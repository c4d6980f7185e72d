// The check's x87 side: the kernel, the probes and FPTAN on the machine's x87 unit.
#include "x87_side.h"

#include "config/arithmetic.h"

#if DRAVOLIN_COMPUTES_ON_X87

#include "extended/extended.h"
#include "platform/platform.h"
#include "x87_unit.h"

namespace {

// The program's kernel on the unit.
int16_t transform_on_x87(ComplexSample* samples, int16_t n, int16_t direction, unsigned* flags)
{
    x87_clear_flags();
    const int16_t result = complex_fft(samples, n, direction);
    *flags = x87_flags();
    platform_fp_checkpoint();
    return result;
}

// Each operation as the kernel writes one: long double operands through memory, so that
// the compiler neither folds nor reorders them.
ProbeResult probe_on_x87(const Probe* probe)
{
    volatile long double a = x87_of(sx_from_bits(probe->a_sign_exponent, probe->a_significand));
    volatile long double b = x87_of(sx_from_bits(probe->b_sign_exponent, probe->b_significand));
    volatile long double one = 1.0L;
    volatile long double r = 0;
    float f = 0;
    double d = 0;
    const float loaded = bits_float(static_cast<uint32_t>(probe->a_significand));
    unsigned c1 = 0;
    bool in_range = false;
    const uint16_t control = x87_probes_begin();
    switch (probe->operation) {
    case PROBE_ADD: r = a + b; break;
    case PROBE_MULTIPLY: r = a * b; break;
    case PROBE_DIVIDE: r = a / b; break;
    case PROBE_SQUARE_ROOT: r = ext_sqrt(static_cast<long double>(a)); break;
    case PROBE_STICKY: r = a / b; r = one * one; break;
    case PROBE_PRODUCTS: {
        volatile long double product = a * b;
        r = product + product;
        break;
    }
    case PROBE_TO_FLOAT: x87_store_float(a, &f); break;
    case PROBE_TO_DOUBLE: x87_store_double(a, &d); break;
    case PROBE_FROM_FLOAT: r = x87_load_float(&loaded); break;
    case PROBE_ROUNDING_C1: r = x87_add_with_c1(a, b, &c1); break;
    case PROBE_TANGENT_RANGE: {
        long double ty, tx;
        in_range = x87_fptan(a, &ty, &tx);
        break;
    }
    }
    const unsigned flags = x87_probes_end(control);
    switch (probe->operation) {
    case PROBE_TO_FLOAT: return stored_float(f, flags);
    case PROBE_TO_DOUBLE: return stored_double(d, flags);
    case PROBE_TANGENT_RANGE: return {0, in_range ? 1u : 0u, 0};
    default: {
        const SoftX87 value = softx87_of(r);
        return {value.sign_exponent, value.significand, flags | c1};
    }
    }
}

bool fptan_on_x87(SoftX87 theta, SoftX87* ty, SoftX87* tx)
{
    long double y, x;
    const uint16_t control = x87_probes_begin();
    const bool in_range = x87_fptan(x87_of(theta), &y, &x);
    x87_probes_end(control);
    *ty = softx87_of(y);
    *tx = softx87_of(x);
    return in_range;
}

X87Side side = {transform_on_x87, probe_on_x87, fptan_on_x87, x87_control, 0x3Fu};

}  // namespace

const X87Side* check_x87_side()
{
#if DRAVOLIN_KERNEL_SSE2_CLONE
    // The i686 build: complex_fft does its float steps (the inverse's scaling, on floats) on
    // SSE where the processor has SSE2, with flags apart from the x87's, as x86-64 does;
    // without SSE2 on the x87, whose underflow and denormal flags then include that
    // step's, which the software kernel leaves to the host's float arithmetic.
    if (!__builtin_cpu_supports("sse2")) side.compared_flags = 0x3Fu & ~(SX_UNDERFLOW | SX_DENORMAL);
#endif
    return &side;
}

#else

const X87Side* check_x87_side()
{
    return nullptr;
}

#endif
