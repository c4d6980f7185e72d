// The extended type's constants and tangents, on the build's type and on the software x87.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "extended/extended.h"
#include "tests/support/kernel_tangents.h"

namespace {

// Sign-and-exponent word and significand, as the x87 holds them.
struct Bits {
    uint16_t sign_exponent;
    uint64_t significand;
};

bool operator==(Bits a, Bits b)
{
    return a.sign_exponent == b.sign_exponent && a.significand == b.significand;
}

std::ostream& operator<<(std::ostream& out, Bits b)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", b.sign_exponent,
                  static_cast<unsigned long long>(b.significand));
    return out << text;
}

Bits bits_of(SoftX87 v) { return {v.sign_exponent, v.significand}; }

#if DRAVOLIN_LONG_DOUBLE_IS_X87
[[maybe_unused]] Bits bits_of(long double v)  // unused where the build computes in software
{
    Bits b;
    std::memcpy(&b.significand, &v, sizeof b.significand);
    std::memcpy(&b.sign_exponent, reinterpret_cast<const char*>(&v) + 8, sizeof b.sign_exponent);
    return b;
}
#endif

template <class T>
void expect_tangents()
{
    const Bits one{0x3fff, 0x8000000000000000};
    for (const KernelTangentCase& c : kKernelTangents) {
        T ty, tx;
        ext_partial_tangent(ext_pi<T>() / ext_from_int<T>(c.n), &ty, &tx);
        // The kernel uses the ratio only: reduce it to tan itself to compare.
        EXPECT_EQ((Bits{c.sign_exponent, c.significand}), bits_of(ty / tx)) << "n=" << c.n;
        EXPECT_EQ(one, bits_of(tx)) << "n=" << c.n;
    }
}

TEST(ExtendedConstants, PiIsRoundedToTheFormat)
{
    const Bits pi{0x4000, 0xc90fdaa22168c235};
    EXPECT_EQ(pi, bits_of(ext_pi<Extended>()));
    EXPECT_EQ(pi, bits_of(ext_pi<SoftX87>()));
}

TEST(ExtendedTangent, BuildsTypeIsCorrectlyRoundedAtEveryKernelAngle)
{
    expect_tangents<Extended>();
}

TEST(ExtendedTangent, SoftwareX87IsCorrectlyRoundedAtEveryKernelAngle)
{
    expect_tangents<SoftX87>();
}

}  // namespace
