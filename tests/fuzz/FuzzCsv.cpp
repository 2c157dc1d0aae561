// Calibration curve files on any text: load, then interpolate and edit the curve, which
// must never give a value that is not finite.
#include "calibration/CalibrationTable.h"
#include "platform/Trace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initializer runs once per process and installs a sink that discards all console
    // text.
    static const bool silenced = (SetTraceSink([](std::string_view) {}, false), true);
    (void)silenced;
    // The process id keeps parallel fuzz processes from writing over each other's input; the file
    // is rewritten for every input.
    static const std::string path = "/tmp/quorvane-fuzz-csv-" + std::to_string(::getpid()) + ".csv";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CalibrationTable table;
    table.LoadCsv(path);
    // A loaded point that is not finite, or an interpolation at any probe from -1e300 to 1e300 Hz
    // that is not finite, traps, which libFuzzer reports as a crash.
    for (const auto& [frequency, value] : table.m_points)
        if (!std::isfinite(frequency) || !std::isfinite(value))
            __builtin_trap();
    const double probes[] = {-1e300, -1.0, 0.0, 1e3, 1.5e6, 3e7, 1e300};
    for (double f : probes)
        if (!std::isfinite(table.Interpolate(f)))
            __builtin_trap();
    // After two edited points only 50 Hz apart, with opposite values, the same probes must still
    // interpolate to finite values.
    table.m_tolerance = 100.0;
    table.SetPoint(1e6, 3.0);
    table.SetPoint(1e6 + 50, -3.0);
    for (double f : probes)
        if (!std::isfinite(table.Interpolate(f)))
            __builtin_trap();
    return 0;
}
