// The software x87's trap: it calls here at once, from inside the faulting operation.
#include "platform/internal/fault_report.h"
#include "softx87/softx87.h"

static_assert(SX_INVALID == X87_FLAG_INVALID && SX_DIVIDE_BY_ZERO == X87_FLAG_DIVISION_BY_ZERO &&
                  SX_OVERFLOW == X87_FLAG_OVERFLOW,
              "the software x87 numbers its flags as the x87 does");

namespace {

[[noreturn]] void on_soft_fault(unsigned raised)
{
    platform_fault_report(platform_fault_kind_of_flags(raised));
}

}  // namespace

void install_soft_x87_trap()
{
    sx_flags = 0;
    sx_fault_handler = on_soft_fault;
}
