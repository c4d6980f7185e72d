// The extended type's constants and tangents, on the build's type and on the software x87.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "kernel/extended.h"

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

#if DRAVOLIN_HAVE_HARDWARE_X87
[[maybe_unused]] Bits bits_of(long double v)  // unused where the build computes in software
{
    Bits b;
    std::memcpy(&b.significand, &v, sizeof b.significand);
    std::memcpy(&b.sign_exponent, reinterpret_cast<const char*>(&v) + 8, sizeof b.sign_exponent);
    return b;
}
#endif

// tan(pi/n) rounded to the format, for every size the kernel takes, with pi itself
// rounded to the format first: what the x87's fptan and a correctly rounded tangent give.
struct TangentCase {
    int n;
    Bits tangent;
};

const TangentCase kTangents[] = {
    {4, {0x3fff, 0x8000000000000000}},    {8, {0x3ffd, 0xd413cccfe7799212}},
    {16, {0x3ffc, 0xcbafaf02a98ac03e}},   {32, {0x3ffb, 0xc9b5dc62d96d1310}},
    {64, {0x3ffa, 0xc9393c51d88b101b}},   {128, {0x3ff9, 0xc91a3123d48f7fde}},
    {256, {0x3ff8, 0xc9127023f1b46e5c}},  {512, {0x3ff7, 0xc9108000abd07664}},
    {1024, {0x3ff6, 0xc91003f9a5686e71}}, {2048, {0x3ff5, 0xc90fe4f8007f0b02}},  // 0.08 ulp from a tie
    {4096, {0x3ff4, 0xc90fdd37990fba4b}}, {8192, {0x3ff3, 0xc90fdb477f509699}},
};

template <class T>
void expect_tangents()
{
    for (const TangentCase& c : kTangents) {
        T ty, tx;
        ext_partial_tangent(ext_pi<T>() / ext_from_int<T>(c.n), &ty, &tx);
        // The kernel uses the ratio only: reduce it to tan itself to compare.
        EXPECT_EQ(c.tangent, bits_of(ty / tx)) << "n=" << c.n;
        EXPECT_EQ((Bits{0x3fff, 0x8000000000000000}), bits_of(tx)) << "n=" << c.n;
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
