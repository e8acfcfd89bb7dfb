#pragma once
// VIRAMO_WIDE_VECTORS before a pixel loop's function builds it twice, for the
// 256-bit vector units and for the plain 64-bit machine; the processor picks
// one when the program starts. Loops whose arithmetic the 128-bit units lack
// (32-bit multiplies, divisions by constants) run several times faster so.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VIRAMO_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VIRAMO_WIDE_VECTORS
#endif
