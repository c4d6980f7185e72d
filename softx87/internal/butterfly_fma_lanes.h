// The lanes' entry points, each in a source of its own compiled for its instruction set
// (see butterfly_fma.h for what a lane does). Declarations only: the dispatch
// (butterfly_fma_dispatch.cpp) calls them where CPUID says the processor runs them.
#pragma once

#include <cstdint>

#include "softx87/butterfly_fma.h"

#if SX_FMA_LANES
uint32_t sx_fma_lane_scalar(float* x, unsigned first, unsigned step, unsigned le2, uint32_t active,
                            const SxFmaTwiddles* t, const SxFmaRules* rules);
#endif
#if SX_FMA_X86
uint32_t sx_fma_lane_avx2(float* x, unsigned first, unsigned step, unsigned le2, uint32_t active,
                            const SxFmaTwiddles* t, const SxFmaRules* rules);
uint32_t sx_fma_lane_avx512(float* x, unsigned first, unsigned step, unsigned le2, uint32_t active,
                            const SxFmaTwiddles* t, const SxFmaRules* rules);
#endif
