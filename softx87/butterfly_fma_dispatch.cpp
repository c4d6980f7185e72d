// Which lane of the rounding test the kernel runs: the widest this processor has, read
// from CPUID once, or one a test or benchmark forces; and the column twiddle as the lanes
// take it. Compiled for the build's baseline, like the rest of the program.
#include "softx87/butterfly_fma.h"

#include "internal/butterfly_fma_lanes.h"

const SxFmaRules SX_FMA_PROVEN_RULES = {0x1.004p-63, 0x1p-24, 0x1p-25};
SxFmaRules sx_fma_rules = {0x1.004p-63, 0x1p-24, 0x1p-25};

namespace {

int forced_kind = -1;  // a SxFmaLaneKind, or -1: the processor's best

SxFmaLaneKind best_kind()
{
#if SX_FMA_X86
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512dq"))
        return SX_LANE_AVX512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return SX_LANE_AVX2;
    if (__builtin_cpu_supports("fma")) return SX_LANE_SCALAR;
    return SX_LANE_FUSED;
#elif SX_FMA_LANES
    return SX_LANE_SCALAR;
#else
    return SX_LANE_FUSED;
#endif
}

// CPUID's answer, read on first use (every thread that races to it reads the same).
int processor = -1;

SxFmaLaneKind processor_kind()
{
    if (processor < 0) processor = best_kind();
    return static_cast<SxFmaLaneKind>(processor);
}

}  // namespace

bool sx_fma_lane_supported(SxFmaLaneKind kind) { return kind <= processor_kind(); }

SxFmaLane sx_fma_lane_of(SxFmaLaneKind kind)
{
    if (!sx_fma_lane_supported(kind)) return nullptr;
    switch (kind) {
#if SX_FMA_LANES
    case SX_LANE_SCALAR:
        return sx_fma_lane_scalar;
#endif
#if SX_FMA_X86
    case SX_LANE_AVX2:
        return sx_fma_lane_avx2;
    case SX_LANE_AVX512:
        return sx_fma_lane_avx512;
#endif
    default:
        return nullptr;
    }
}

SxFmaLaneKind sx_fma_lane_kind() { return forced_kind >= 0 ? static_cast<SxFmaLaneKind>(forced_kind) : processor_kind(); }

SxFmaLane sx_fma_lane() { return sx_fma_lane_of(sx_fma_lane_kind()); }

bool sx_fma_force(SxFmaLaneKind kind)
{
    if (!sx_fma_lane_supported(kind)) return false;
    forced_kind = kind;
    return true;
}

void sx_fma_unforce() { forced_kind = -1; }
