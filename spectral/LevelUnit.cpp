#include "spectral/LevelUnit.h"

#include <array>
#include <cmath>

namespace {

struct UnitName {
    LevelUnit unit;
    const char* option;
    const char* symbol;
};

constexpr std::array<UnitName, 4> UNITS = {{
    {LevelUnit::Relative, "relative", "dB"},
    {LevelUnit::Dbfs, "dbfs", "dBFS"},
    {LevelUnit::DbfsPerHz, "dbfs-hz", "dBFS/Hz"},
    {LevelUnit::Calibrated, "calibrated", "dB/Hz calibrated"},
}};

const UnitName& NameOf(LevelUnit unit)
{
    for (const UnitName& name : UNITS)
        if (name.unit == unit)
            return name;
    return UNITS[0];
}

} // namespace

const char* LevelUnitOption(LevelUnit unit)
{
    return NameOf(unit).option;
}

const char* LevelUnitSymbol(LevelUnit unit)
{
    return NameOf(unit).symbol;
}

std::optional<LevelUnit> LevelUnitOfOption(std::string_view option)
{
    for (const UnitName& name : UNITS)
        if (option == name.option)
            return name.unit;
    return std::nullopt;
}

std::optional<double> AbsoluteLevelFactor(const LevelBasis& basis, LevelUnit unit)
{
    if (unit == LevelUnit::Relative || !(basis.fullScale > 0.0) || !(basis.windowSum > 0.0) ||
        !(basis.windowPowerSum > 0.0) || !(basis.sampleRate > 0.0) || basis.fftLength < 2)
        return std::nullopt;
    // An averaged amplitude a holds the mean power of its bin over the segments as
    // a^2 * fftLength / 2. A tone of magnitude A at a bin's centre puts A times the window's
    // sum into that bin (half of it for a real sine's positive-frequency half), so
    // dividing by the window's sum reads a tone's amplitude; dividing the power by the
    // window's power sum times the sample rate reads a density instead.
    const double binAmplitude = std::sqrt(basis.fftLength / 2.0) * (basis.real ? 2.0 : 1.0) / basis.fullScale;
    const double factor = unit == LevelUnit::Dbfs ? binAmplitude / basis.windowSum
                                                  : binAmplitude / std::sqrt(basis.windowPowerSum * basis.sampleRate);
    if (!std::isfinite(factor) || !(factor > 0.0))
        return std::nullopt;
    return factor;
}
