// The software x87's trap: it calls here at once, from inside the faulting operation.
#include "platform/internal/fault_report.h"
#include "softx87/softx87.h"

namespace {

[[noreturn]] void on_soft_fault(unsigned raised)
{
    platform_fault_report(platform_fault_kind((raised & SX_INVALID) != 0,
                                              (raised & SX_DIVIDE_BY_ZERO) != 0,
                                              (raised & SX_OVERFLOW) != 0));
}

}  // namespace

void install_soft_x87_trap()
{
    sx_flags = 0;
    sx_fault_handler = on_soft_fault;
}
