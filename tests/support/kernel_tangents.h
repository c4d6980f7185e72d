// tan(pi/n) correctly rounded to the x87 format, for every size the kernel takes, with pi
// itself rounded to the format and divided by n in it first, as the kernel does. The
// closest case, n = 2048, is 0.08 ulp from a rounding midpoint.
//
// fptan_ulps: what the x87's FPTAN gives at that angle, as ulps above the correctly
// rounded value, on the processor the table was checked on (an AMD EPYC): the correct
// value at all twelve. FPTAN promises only one ulp (an independent check found it one
// ulp off at 2.6 % of a million angles in |theta| <= pi/4), so another processor may
// differ; the test against FPTAN says so when one does.
#pragma once

#include <cstdint>

struct KernelTangentCase {
    int n;  // theta = pi / n
    uint16_t sign_exponent;
    uint64_t significand;
    int fptan_ulps;
};

constexpr KernelTangentCase kKernelTangents[] = {
    {4, 0x3FFF, 0x8000000000000000u, 0},    {8, 0x3FFD, 0xD413CCCFE7799212u, 0},    {16, 0x3FFC, 0xCBAFAF02A98AC03Eu, 0},
    {32, 0x3FFB, 0xC9B5DC62D96D1310u, 0},   {64, 0x3FFA, 0xC9393C51D88B101Bu, 0},   {128, 0x3FF9, 0xC91A3123D48F7FDEu, 0},
    {256, 0x3FF8, 0xC9127023F1B46E5Cu, 0},  {512, 0x3FF7, 0xC9108000ABD07664u, 0},  {1024, 0x3FF6, 0xC91003F9A5686E71u, 0},
    {2048, 0x3FF5, 0xC90FE4F8007F0B02u, 0}, {4096, 0x3FF4, 0xC90FDD37990FBA4Bu, 0}, {8192, 0x3FF3, 0xC90FDB477F509699u, 0},
};
