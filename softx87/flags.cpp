// The fault handler of the program.
#include "softx87/softx87.h"

SxFaultHandler sx_fault_handler = nullptr;

namespace sx_detail {

void report_fault(unsigned raised)
{
    if (sx_fault_handler) sx_fault_handler(raised);
}

}  // namespace sx_detail
