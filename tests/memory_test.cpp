// The real port layer's zero-filled allocation: the sample buffer must be all zero even
// where the heap hands back a block that the program freed after writing to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

namespace {

constexpr size_t kFloats = 2048;  // the run's buffer: 1024 complex points

// A block of the buffer's size, written all over and freed: the heap's first candidate
// for the next request of that size (glibc's and Emscripten's allocators both reuse it).
void free_a_dirtied_block()
{
    void* dirty = std::malloc(kFloats * sizeof(float));
    ASSERT_NE(nullptr, dirty);
    // Volatile: a store just before the free is otherwise dead, and the compiler drops it.
    volatile unsigned char* bytes = static_cast<unsigned char*>(dirty);
    for (size_t i = 0; i < kFloats * sizeof(float); ++i) bytes[i] = 0xA5;
    std::free(dirty);
}

TEST(PlatformAllocZeroed, IsZeroAfterAFreedDirtiedBlock)
{
    for (int round = 0; round < 4; ++round) {
        free_a_dirtied_block();
        auto* block = static_cast<unsigned char*>(platform_alloc_zeroed(kFloats, sizeof(float)));
        ASSERT_NE(nullptr, block);
        size_t nonzero = 0;
        for (size_t i = 0; i < kFloats * sizeof(float); ++i) nonzero += block[i] != 0;
        platform_release(block);
        EXPECT_EQ(0u, nonzero) << "round " << round;
    }
}

}  // namespace
