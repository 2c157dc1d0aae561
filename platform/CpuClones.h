// Hot loops built for more than one instruction set: the program picks the widest the
// processor has when it starts, or the one QUORVANE_ISA caps it at (avx512, avx2 or sse2:
// to measure each on one machine). Only integer arithmetic, conversions and single IEEE
// operations go into such loops (no fused multiply-add is formed anywhere), so every
// version gives the same bits. GCC 12 still fuses complex products (a * b - c * d beside
// a * d + b * c on interleaved pairs) where the target has FMA, whatever the contraction
// setting: such loops go no further than AVX2, whose target has none. The test
// no_fused_multiply_add checks the built programs for any such instruction.
//
// A loop is written once as a function marked CLONE_BODY, and the name the callers use is
// bound to its versions:
//   CLONE_BODY void AddLoop(double* sum, const double* values, size_t count) { ... }
//   constexpr auto Add = CLONED_FOR_AVX512(AddLoop);
//   CLONED_FOR_AVX2: an AVX2 version beside the baseline one.
//   CLONED_FOR_AVX512: AVX-512 and AVX2 versions beside the baseline (GCC only; Clang
//   builds the AVX2 and baseline ones).
// The choice is our own rather than the loader's (target_clones), so that it can be capped.
#pragma once

enum class CloneIsa {
    Baseline, // x86-64 (SSE2), or any other processor
    Avx2,
    Avx512, // x86-64-v4
};

// The widest set this processor has, capped by QUORVANE_ISA; read once. A value other than
// avx512, avx2 or sse2 is named on stderr once and leaves the processor's own choice.
CloneIsa ClonesIsa();
// The widest set this processor has, whatever the cap.
CloneIsa ProcessorIsa();
// The set a cap (QUORVANE_ISA's value; null or empty for none) leaves of `widest`: never
// wider than it. `known` says whether the cap was one of the names.
CloneIsa CappedIsa(CloneIsa widest, const char* cap, bool& known);
// "avx512", "avx2" or "sse2" (the baseline also on other processors).
const char* CloneIsaName(CloneIsa isa);

#define CLONE_BODY [[gnu::always_inline]] inline

#if defined(__GNUC__) && defined(__x86_64__)
#define QUORVANE_CLONES_X86 1
#define QUORVANE_TARGET_AVX2 [[gnu::target("avx2"), gnu::noinline]]
#if !defined(__clang__)
#define QUORVANE_TARGET_AVX512 [[gnu::target("arch=x86-64-v4"), gnu::noinline]]
#endif
#endif

namespace cpu_clones {

template <auto Body>
struct Clones;

// Each version is the body inlined into a function built for its set.
template <class R, class... P, R (*Body)(P...)>
struct Clones<Body> {
#if defined(QUORVANE_TARGET_AVX512)
    QUORVANE_TARGET_AVX512 static R Avx512(P... p) { return Body(p...); }
#endif
#if defined(QUORVANE_TARGET_AVX2)
    QUORVANE_TARGET_AVX2 static R Avx2(P... p) { return Body(p...); }
#endif
    [[gnu::noinline]] static R Baseline(P... p) { return Body(p...); }

    static R UpToAvx2(P... p)
    {
#if defined(QUORVANE_TARGET_AVX2)
        if (ClonesIsa() != CloneIsa::Baseline)
            return Avx2(p...);
#endif
        return Baseline(p...);
    }

    static R UpToAvx512(P... p)
    {
        switch (ClonesIsa()) {
#if defined(QUORVANE_TARGET_AVX512)
        case CloneIsa::Avx512:
            return Avx512(p...);
#endif
#if defined(QUORVANE_TARGET_AVX2)
        case CloneIsa::Avx2:
            return Avx2(p...);
#endif
        default:
            return Baseline(p...);
        }
    }
};

} // namespace cpu_clones

#define CLONED_FOR_AVX2(body) (&cpu_clones::Clones<&body>::UpToAvx2)
#define CLONED_FOR_AVX512(body) (&cpu_clones::Clones<&body>::UpToAvx512)
