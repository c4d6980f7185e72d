// The program's texts as a user sees them, for tests that check them to the byte.
#pragma once

#include <string>

const std::string kBanner =
    "DRAVOLIN: benchmark program to measure floating point instruction speed.\n"
    "Version 1.  Requires 80286/80386/80486 or compatible processor.\n"
    "An Intel compatible coprocessor (math chip) will be used if available.\n"
    "This program works by timing Fast Fourier Transform (FFT) calculations.\n"
    "Written 2026 by the Dravolin team.  Free to use, copy and share, unchanged.\n"
    "For information, see DRAVOLIN.TXT, phone 555-0142, or write to Dravolin,\n"
    "P.O. Box 555, Fernhollow Falls, OR 97999.\n"
    "NOTE: A dravolin is one million floating point operations per second.\n"
    "\n";
const std::string kAnnouncement = "Testing floating point instruction accuracy ...";
const std::string kNormal = " Results normal.\n";
const std::string kSpeedAnnouncement = "Testing floating point speed, minimum 5 seconds required...\n";

// Everything a sound run prints before its result line.
const std::string kHead = kBanner + kAnnouncement + kNormal + kSpeedAnnouncement;

// The result line's shape; its figures are the machine's.
constexpr char kResultLinePattern[] =
    R"(SPEED:[ 0-9]{3,}\.[0-9]{3} DRAVOLINS\.  Time for 1024 point complex FFT:[ 0-9]{2,}\.[0-9]{3} seconds\.\n)";
