// Zero-filled allocation and release, from the C heap.
#include <cstdlib>

#include "platform/platform.h"

void* platform_alloc_zeroed(size_t count, size_t size)
{
    return std::calloc(count, size);
}

void platform_release(void* block)
{
    std::free(block);
}
