// The lanes' entry points, each in a source of its own compiled for its instruction set
// (see butterfly_fma.h for what a lane does). Declarations only: the dispatch
// (butterfly_fma_dispatch.cpp) calls them where CPUID says the processor runs them.
#pragma once

#include <cstdint>

#include "softx87/butterfly_fma.h"

#if SX_FMA_LANES
uint32_t sx_fma_lane_scalar(SxFmaBatch* b, unsigned count, const SxFmaRules* rules);
#endif
#if SX_FMA_X86
uint32_t sx_fma_lane_avx2(SxFmaBatch* b, unsigned count, const SxFmaRules* rules);
uint32_t sx_fma_lane_avx512(SxFmaBatch* b, unsigned count, const SxFmaRules* rules);
#endif
