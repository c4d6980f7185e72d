// A test helper for DOS: writes the text screen (80 by 25 at segment B800h) to standard
// output, each row without its trailing blanks, empty rows at the end left out. DOSBox's
// shell cannot redirect standard error; a run with the screen cleared first leaves there
// what the program wrote to it.
#include <cstdint>

#include "platform/platform.h"

namespace {

constexpr uint16_t TEXT_SEGMENT = 0xB800;
constexpr unsigned COLUMNS = 80;
constexpr unsigned ROWS = 25;

// The character at a cell: every other byte, attributes between.
char screen_character(unsigned cell)
{
    char c;
    const uint32_t offset = 2 * cell;
    __asm__ volatile(
        "pushw %%es\n"
        "movw %w1, %%es\n"
        "movb %%es:(%2), %0\n"
        "popw %%es\n"
        : "=q"(c)
        : "r"(TEXT_SEGMENT), "r"(offset)
        : "memory");
    return c;
}

}  // namespace

int main()
{
    char row[COLUMNS + 1];
    unsigned last = 0;  // rows up to the last one with text
    for (unsigned r = 0; r < ROWS; ++r) {
        for (unsigned c = 0; c < COLUMNS; ++c) {
            if (screen_character(r * COLUMNS + c) != ' ') last = r + 1;
        }
    }
    for (unsigned r = 0; r < last; ++r) {
        unsigned length = 0;
        for (unsigned c = 0; c < COLUMNS; ++c) {
            row[c] = screen_character(r * COLUMNS + c);
            if (row[c] != ' ') length = c + 1;
        }
        row[length] = '\n';
        platform_console_write(row, length + 1);
    }
    platform_console_flush();
    return 0;
}
