// The libFuzzer entry of every target: FUZZ_CASE names the case it runs (see FuzzCases.h).
// A failed check aborts, which libFuzzer reports as a crash and keeps as a finding.
#include "FuzzCases.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string failure = FUZZ_CASE(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", FUZZ_TARGET, failure.c_str());
        std::abort();
    }
    return 0;
}
