// Sample arrays on a 64 KB boundary, where 8192 points are allowed; for tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/complex_fft.h"

// bytes of zeroed samples starting on a 64 KB boundary, from a larger plain block.
struct AlignedSamples {
    void* block;
    ComplexSample* data;
    explicit AlignedSamples(size_t bytes = 2 * 65536)
        : block(std::malloc(bytes + 65536)),
          data(reinterpret_cast<ComplexSample*>((reinterpret_cast<uintptr_t>(block) + 65535) &
                                                ~static_cast<uintptr_t>(65535)))
    {
        std::memset(data, 0, bytes);
    }
    ~AlignedSamples() { std::free(block); }
    AlignedSamples(const AlignedSamples&) = delete;
    AlignedSamples& operator=(const AlignedSamples&) = delete;
};
