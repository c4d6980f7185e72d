// A probe for the DOS tests, run before or after the program in the same DOSBox session:
// it reads the state a run leaves behind, or sets up the memory a run starts in. One
// command a run, its answer one line on standard output:
//   ticks            "ticks N": the BIOS's timer tick count (0040:006Ch), in decimal
//   fpu              "fpu control XXXX status XXXX": the x87's words, as the next
//                    program would find them
//   keys             "keys XXXX ...": the keystrokes waiting in the BIOS's buffer
//   strategy [X]     sets DOS's allocation strategy to X (hex, AX=5801h), the upper
//                    memory linked when X asks for it first; "strategy XX": the one now
//   tsr              stays resident in its own memory (AH=31h), which a later
//                    LOADFIX -F leaves as a block below a hole
//   leave K          stays resident in all but K KB of the free memory after it
//   status N         ends with exit status N (decimal), the ERRORLEVEL a program that
//                    DOS never starts leaves as it was
#include <cstdint>
#include <cstring>

#include "platform/dos/dos.h"

namespace {

void write_text(const char* text)
{
    DosRegisters r = dos_registers(0x40);
    r.bx = 1;
    r.cx = static_cast<uint16_t>(std::strlen(text));
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text));
    dos_int21(&r);
}

// The freestanding runtime has no strcpy.
char* append_text(char* out, const char* text)
{
    while (*text != '\0') *out++ = *text++;
    *out = '\0';
    return out;
}

char* append_hex(char* out, uint16_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        *out++ = "0123456789ABCDEF"[(value >> (4 * i)) & 0xF];
    }
    *out = '\0';
    return out;
}

char* append_decimal(char* out, uint32_t value)
{
    char digits[11];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *out++ = digits[--count];
    *out = '\0';
    return out;
}

unsigned parse_hex(const char* text)
{
    unsigned value = 0;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        const unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                               : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                               : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                                      : 0;
        value = value * 16 + digit;
    }
    return value;
}

unsigned parse_decimal(const char* text)
{
    unsigned value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<unsigned>(*text - '0');
    return value;
}

constexpr uint16_t BIOS_DATA = 0x40;

void ticks()
{
    __asm__ volatile("cli" ::: "memory");
    const uint32_t count = dos_peek_word(BIOS_DATA, 0x6C) | static_cast<uint32_t>(dos_peek_word(BIOS_DATA, 0x6E)) << 16;
    __asm__ volatile("sti" ::: "memory");
    char line[32] = "ticks ";
    append_text(append_decimal(line + 6, count), "\r\n");
    write_text(line);
}

void fpu()
{
    volatile uint16_t control = 0;
    volatile uint16_t status = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control) : : "memory");
    __asm__ volatile("fnstsw %0" : "=m"(status) : : "memory");
    char line[48] = "fpu control ";
    char* end = append_hex(line + 12, control, 4);
    append_text(end, " status ");
    append_text(append_hex(end + 8, status, 4), "\r\n");
    write_text(line);
}

void keys()
{
    char line[160] = "keys";
    char* end = line + 4;
    uint16_t start = dos_peek_word(BIOS_DATA, 0x80);
    uint16_t stop = dos_peek_word(BIOS_DATA, 0x82);
    if (start == 0 || stop <= start) {
        start = 0x1E;
        stop = 0x3E;
    }
    for (uint16_t slot = dos_peek_word(BIOS_DATA, 0x1A); slot != dos_peek_word(BIOS_DATA, 0x1C);) {
        *end++ = ' ';
        end = append_hex(end, dos_peek_word(BIOS_DATA, slot), 4);
        slot = static_cast<uint16_t>(slot + 2 >= stop ? start : slot + 2);
    }
    append_text(end, "\r\n");
    write_text(line);
}

void strategy(const char* value)
{
    DosRegisters r = dos_registers(0x58);
    if (value != nullptr) {
        const unsigned chosen = parse_hex(value);
        r.ax = 0x5803;  // upper memory linked to the chain, or not
        r.bx = (chosen & 0xC0) != 0 ? 1 : 0;
        dos_int21(&r);
        r = dos_registers(0x58);
        r.ax = 0x5801;
        r.bx = static_cast<uint16_t>(chosen);
        dos_int21(&r);
        return;
    }
    r.ax = 0x5800;
    dos_int21(&r);
    char line[24] = "strategy ";
    append_text(append_hex(line + 9, r.ax, 2), "\r\n");
    write_text(line);
}

[[noreturn]] void stay_resident(uint16_t paragraphs)
{
    dos_restore_vectors();
    DosRegisters r = dos_registers(0x31);
    r.dx = paragraphs;
    dos_int21(&r);
    __builtin_unreachable();
}

// The start-up gave back all memory past the probe's own, which is then the largest free
// block (AH=48h with too large a request says how large): the probe grows into it all but
// K KB, the header of the block left behind included.
[[noreturn]] void leave(unsigned kilobytes)
{
    DosRegisters r = dos_registers(0x48);
    r.bx = 0xFFFF;
    dos_int21(&r);
    const uint16_t largest = r.bx;
    stay_resident(static_cast<uint16_t>(dos_program_paragraphs() + largest - kilobytes * 64));
}

}  // namespace

int main(int argc, char** argv)
{
    const char* command = argc > 1 ? argv[1] : "";
    const char* value = argc > 2 ? argv[2] : nullptr;
    if (std::strcmp(command, "ticks") == 0) {
        ticks();
    } else if (std::strcmp(command, "fpu") == 0) {
        fpu();
    } else if (std::strcmp(command, "keys") == 0) {
        keys();
    } else if (std::strcmp(command, "strategy") == 0) {
        strategy(value);
    } else if (std::strcmp(command, "tsr") == 0) {
        stay_resident(dos_program_paragraphs());
    } else if (std::strcmp(command, "leave") == 0 && value != nullptr) {
        leave(parse_decimal(value));
    } else if (std::strcmp(command, "status") == 0 && value != nullptr) {
        return static_cast<int>(parse_decimal(value));
    } else {
        write_text("usage: DOSPROBE ticks|fpu|keys|strategy [X]|tsr|leave K|status N\r\n");
        return 1;
    }
    return 0;
}
