// Hot loops built for more than one instruction set: the program picks the widest the
// processor has when it starts. Only integer arithmetic, conversions and single IEEE
// operations go into such loops (no fused multiply-add is formed anywhere), so every
// version gives the same bits. GCC 12 still fuses complex products (a * b - c * d beside
// a * d + b * c on interleaved pairs) where the target has FMA, whatever the contraction
// setting: such loops take CLONED_FOR_AVX2, whose target has none. The test
// no_fused_multiply_add checks the built programs for any such instruction.
//   CLONED_FOR_AVX2: an AVX2 version beside the baseline one (GCC and Clang).
//   CLONED_FOR_AVX512: AVX-512 and AVX2 versions beside the baseline (GCC only; Clang
//   builds the baseline version alone).
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#define CLONED_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define CLONED_FOR_AVX2
#endif

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define CLONED_FOR_AVX512 __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define CLONED_FOR_AVX512
#endif
