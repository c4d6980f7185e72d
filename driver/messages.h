// The program's texts: its whole interface, exact to the byte.
#pragma once

#include <cstddef>
#include <cstdint>

// Eight lines and an empty one, printed once, before anything else.
constexpr char BANNER[] =
    "DRAVOLIN: benchmark program to measure floating point instruction speed.\n"
    "Version 1.  Requires 80286/80386/80486 or compatible processor.\n"
    "An Intel compatible coprocessor (math chip) will be used if available.\n"
    "This program works by timing Fast Fourier Transform (FFT) calculations.\n"
    "Written 2026 by the Dravolin team.  Free to use, copy and share, unchanged.\n"
    "For information, see DRAVOLIN.TXT, phone 555-0142, or write to Dravolin,\n"
    "P.O. Box 555, Fernhollow Falls, OR 97999.\n"
    "NOTE: A dravolin is one million floating point operations per second.\n"
    "\n";

// Left open on purpose: the verdict completes the line or breaks it.
constexpr char ACCURACY_ANNOUNCEMENT[] = "Testing floating point instruction accuracy ...";
constexpr char RESULTS_NORMAL[] = " Results normal.\n";
constexpr char SPEED_ANNOUNCEMENT[] = "Testing floating point speed, minimum 5 seconds required...\n";

// Longest formatted message plus its terminator, with room to spare.
constexpr size_t MESSAGE_CAPACITY = 192;

// "\nAccuracy error=%10.2e is abnormal, indicates possible malfunction, rc=%d\n", with
// the exponent always written as a sign and three digits. Returns the text's length.
size_t format_accuracy_error(char* out, size_t size, double error_sum, int16_t last_result);

// "SPEED:%8.3f DRAVOLINS.  Time for 1024 point complex FFT:%6.3f seconds.\n", with
// speed widened to double. Returns the text's length.
size_t format_speed_result(char* out, size_t size, float speed, double time_per_fft);
