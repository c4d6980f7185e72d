// Two products summed, when an operand is not a normal number or a product is outside
// the normal range: the operations written out, so that flags and faults come in the
// same order as from the expression itself.
#include "softx87/softx87.h"

namespace sx_detail {

SoftX87 products_long_form(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d, unsigned negate_d)
{
    SoftX87 p = multiply(a, b);
    SoftX87 q = multiply(c, d);
    return negate_d ? subtract(p, q) : add(p, q);
}

}  // namespace sx_detail
