// The software x87's lanes of its rounding test (softx87/butterfly_fma.h) as a parameter
// of the kernel's bit-for-bit tests: every lane this build and processor run, the fused
// integer butterfly (no lane) first, and a case of another parameter paired with each.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "softx87/butterfly_fma.h"

// Every lane kind the build and this processor run: SX_LANE_FUSED always.
inline std::vector<SxFmaLaneKind> forced_lanes()
{
    std::vector<SxFmaLaneKind> lanes{SX_LANE_FUSED};
    for (SxFmaLaneKind k : {SX_LANE_SCALAR, SX_LANE_AVX2, SX_LANE_AVX512})
        if (sx_fma_lane_of(k) != nullptr) lanes.push_back(k);
    return lanes;
}

inline const char* lane_kind_name(SxFmaLaneKind kind)
{
    static const char* const names[] = {"Fused", "Scalar", "Avx2", "Avx512"};
    return names[kind];
}

// Forces a lane for the scope of a test body, and gives the processor's own back after.
struct ForcedLane {
    explicit ForcedLane(SxFmaLaneKind kind) { sx_fma_force(kind); }
    ~ForcedLane() { sx_fma_unforce(); }
    ForcedLane(const ForcedLane&) = delete;
    ForcedLane& operator=(const ForcedLane&) = delete;
};

// A test table's cases, each with every lane, and the names: the case's, then the lane's.
template <class Case>
std::vector<std::tuple<Case, SxFmaLaneKind>> with_every_lane(const std::vector<Case>& cases)
{
    std::vector<std::tuple<Case, SxFmaLaneKind>> out;
    for (const Case& c : cases)
        for (SxFmaLaneKind lane : forced_lanes()) out.emplace_back(c, lane);
    return out;
}

template <class Case, class Name>
std::string lane_case_name(const testing::TestParamInfo<std::tuple<Case, SxFmaLaneKind>>& info, Name case_name)
{
    const testing::TestParamInfo<Case> inner(std::get<0>(info.param), info.index);
    return case_name(inner) + "_" + lane_kind_name(std::get<1>(info.param));
}
