// The time of day as DOS gives it (AH=2Ch), read afresh each time.
//
// DOS has neither a steady clock to advance an anchor by nor a processor-time clock to
// tell a clock that stands still: each reading is the service's own, hundredths as it
// updates them (in 55 ms ticks on a PC), and the speed loop's midnight rule handles the
// wrap.
#include "dos.h"
#include "platform/platform.h"

void platform_clock_start() {}

void platform_time_of_day(TimeOfDay* out)
{
    DosRegisters r = dos_registers(0x2C);
    dos_int21(&r);
    out->hours = static_cast<uint8_t>(r.cx >> 8);
    out->minutes = static_cast<uint8_t>(r.cx & 0xFF);
    out->seconds = static_cast<uint8_t>(r.dx >> 8);
    out->hundredths = static_cast<uint8_t>(r.dx & 0xFF);
}
