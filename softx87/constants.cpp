// The constants the x87 loads.
#include "softx87/softx87.h"

// fldpi, rounded to nearest: pi = c90fdaa2 2168c234 c4c6... x 2^-62 rounds up.
SoftX87 sx_pi() { return sx_from_bits(0x4000, 0xC90FDAA22168C235u); }
