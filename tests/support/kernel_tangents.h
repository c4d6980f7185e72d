// tan(pi/n) rounded to the x87 format, for every size the kernel takes, with pi itself
// rounded to the format first: what the x87's fptan and a correctly rounded tangent give.
// The closest case, n = 2048, is 0.08 ulp from a rounding midpoint.
#pragma once

#include <cstdint>

struct KernelTangentCase {
    int n;  // theta = pi / n
    uint16_t sign_exponent;
    uint64_t significand;
};

constexpr KernelTangentCase kKernelTangents[] = {
    {4, 0x3FFF, 0x8000000000000000u},    {8, 0x3FFD, 0xD413CCCFE7799212u},    {16, 0x3FFC, 0xCBAFAF02A98AC03Eu},
    {32, 0x3FFB, 0xC9B5DC62D96D1310u},   {64, 0x3FFA, 0xC9393C51D88B101Bu},   {128, 0x3FF9, 0xC91A3123D48F7FDEu},
    {256, 0x3FF8, 0xC9127023F1B46E5Cu},  {512, 0x3FF7, 0xC9108000ABD07664u},  {1024, 0x3FF6, 0xC91003F9A5686E71u},
    {2048, 0x3FF5, 0xC90FE4F8007F0B02u}, {4096, 0x3FF4, 0xC90FDD37990FBA4Bu}, {8192, 0x3FF3, 0xC90FDB477F509699u},
};
