// Loading integers, as fild does: always exact, raising nothing.
#include "softx87/softx87.h"

SoftX87 sx_from_int64(int64_t value)
{
    using namespace sx_detail;
    if (value == 0) return pack(0, 0, 0);
    unsigned sign = value < 0;
    uint64_t magnitude = sign ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);  // INT64_MIN too
    int s = clz64(magnitude);
    return pack(sign, BIAS + 63 - s, magnitude << s);
}

SoftX87 sx_from_int16(int16_t value) { return sx_from_int64(value); }
