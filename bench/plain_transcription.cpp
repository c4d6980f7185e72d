// The transcription's own source under another name (see plain_transcription.h); the
// build gives this file the compiler's default exception behaviour.
#include "bench/plain_transcription.h"

#define reference_complex_fft plain_transcription_fft
#include "reference/reference_fft.cpp"
