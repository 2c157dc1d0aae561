/*
 * Chooses which version of each cloned loop runs. ProcessorIsa probes the processor once.
 * CappedIsa narrows a choice by a named cap. ClonesIsa combines the two with QUORVANE_ISA once per
 * process. CloneIsaName supplies the names that the cap is matched against and that the message
 * prints.
 */
#include "platform/CpuClones.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

CloneIsa ProcessorIsa()
{
#if defined(QUORVANE_CLONES_X86)
    // The lambda runs once, on the first call; __builtin_cpu_init must run before
    // __builtin_cpu_supports can answer.
    static const CloneIsa widest = [] {
        __builtin_cpu_init();
        // x86-64-v4 named by its features: Clang's builtin knows no level names.
        const bool v4 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
                        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2") &&
                        __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2");
        // Avx512 needs all eight features at once.
        if (v4)
            return CloneIsa::Avx512;
        if (__builtin_cpu_supports("avx2"))
            return CloneIsa::Avx2;
        return CloneIsa::Baseline;
    }();
    return widest;
#else
    return CloneIsa::Baseline;
#endif
}

CloneIsa CappedIsa(CloneIsa widest, const char* cap, bool& known)
{
    known = true;
    // With no cap, the processor's own choice stands and known stays true.
    if (!cap || !*cap)
        return widest;
    for (CloneIsa isa : {CloneIsa::Avx512, CloneIsa::Avx2, CloneIsa::Baseline})
        if (std::strcmp(cap, CloneIsaName(isa)) == 0)
            return isa < widest ? isa : widest;
    known = false;
    return widest;
}

CloneIsa ClonesIsa()
{
    static const CloneIsa chosen = [] {
        const CloneIsa widest = ProcessorIsa();
        const char* cap = std::getenv("QUORVANE_ISA");
        bool known = true;
        const CloneIsa isa = CappedIsa(widest, cap, known);
        // The lambda runs once, so the message is printed at most once.
        if (!known)
            std::fprintf(stderr, "QUORVANE_ISA=%s is none of avx512, avx2, sse2: ignored, %s used\n", cap,
                         CloneIsaName(widest));
        return isa;
    }();
    return chosen;
}

const char* CloneIsaName(CloneIsa isa)
{
    switch (isa) {
    case CloneIsa::Avx512:
        return "avx512";
    case CloneIsa::Avx2:
        return "avx2";
    // Baseline falls here.
    default:
        return "sse2";
    }
}
