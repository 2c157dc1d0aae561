/*
 * Works out how to read a raw I/Q file from the caller's settings, the file's extension and a
 * recorder naming convention, then hands the result to ReadIqRecording. The sample type comes from
 * the caller if given, otherwise from the extension table, otherwise from the name. The rate comes
 * from the caller when it is positive, otherwise from the name. The centre comes from the caller,
 * then the name, and is otherwise 0. RawIqNameSays applies the same extension-then-name order
 * without the caller's settings.
 */
#include "recording/RawIq.h"

#include "recording/IqRecording.h"
#include "recording/Readers.h"
#include "recording/RecorderName.h"
#include "recording/Recording.h"
#include "recording/RecordingLoad.h"
#include "platform/Archive.h"
#include "platform/Trace.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct Extension {
    const char* extension;
    const char* datatype; // empty: only the name or the caller can say
};

// The sample type each raw extension stands for (Readers.cpp lists the extensions read);
// .raw says none. rtl_sdr writes .bin; Universal Radio Hacker names its forms by the bits
// of a whole complex sample.
constexpr Extension DATATYPES[] = {
    {".cf32", "cf32_le"},       {".cs16", "ci16_le"},        {".cs8", "ci8"},
    {".cu8", "cu8"},            {".bin", "cu8"},             {".complex", "cf32_le"},
    {".complex16s", "ci8"},     {".complex16u", "cu8"},      {".complex32s", "ci16_le"},
    {".complex32u", "cu16_le"},
};

// The match is exact, so the extension must already be lower case. An extension not in the table,
// such as .raw, gives an empty string.
std::string DatatypeOfExtension(const std::string& extension)
{
    for (const Extension& e : DATATYPES)
        if (extension == e.extension)
            return e.datatype;
    return std::string();
}

} // namespace

std::optional<GqrxName> ParseGqrxName(const std::string& fileName)
{
    const std::optional<RecorderName> name = ParseRecorderName(fileName);
    // Only names in the gqrx convention give a GqrxName; a missing rate becomes 0.
    if (!name || std::string(name->convention) != "gqrx")
        return std::nullopt;
    return GqrxName{name->centre, name->sampleRate.value_or(0.0), name->datatype};
}

RawIqSettings RawIqNameSays(const std::string& fileName)
{
    RawIqSettings says;
    says.format = DatatypeOfExtension(LowerExtension(fileName));
    // The name's rate and centre are taken whenever the name parses, but its datatype only when
    // the extension gave none.
    if (const std::optional<RecorderName> name = ParseRecorderName(fileName)) {
        if (says.format.empty())
            says.format = name->datatype;
        says.sampleRate = name->sampleRate.value_or(0.0);
        says.centre = name->centre;
    }
    return says;
}

const std::vector<std::string>& RawIqDatatypes()
{
    static const std::vector<std::string> datatypes = {"cf32_le", "cf32_be", "ci32_le", "ci32_be", "ci16_le",
                                                       "ci16_be", "cu16_le", "cu16_be", "ci8",     "cu8"};
    return datatypes;
}

ReadResult ReadRawIq(Archive& archive, Recording& recording, const ReadLimits& limits)
{
    const RawIqSettings& given = limits.options.raw;
    Refusals refusals;
    // ReadIqRecording needs a recording without channels. Clearing here, and resetting the start
    // time, also means a refusal leaves nothing from an earlier load.
    recording.ClearChannels();
    const std::string& name = archive.FileName();
    Trace("Raw I/Q file %s, %llu bytes\n", name.c_str(), static_cast<unsigned long long>(archive.Length()));
    recording.m_startTime.reset();
    const std::optional<RecorderName> named = ParseRecorderName(name);
    std::string datatype = DatatypeOfExtension(LowerExtension(name));
    const char* typeFrom = "the extension";
    // The caller's format overrides the extension, even when the extension names a type.
    if (!given.format.empty()) {
        datatype = given.format;
        typeFrom = "the caller";
    } else if (datatype.empty() && named && !named->datatype.empty()) {
        datatype = named->datatype;
        typeFrom = "the file name";
    }
    // With no type from any source, the file is refused before anything is read.
    if (datatype.empty()) {
        refusals.Refuse(Refusal::RawTypeUnknown, "Rejected as the sample type of %s is not known\n", name.c_str());
        return refusals.Result();
    }
    Trace("Sample type = %s (from %s)\n", datatype.c_str(), typeFrom);

    IqDescription iq;
    // A type with an unknown first letter or coding is refused as unsupported, which is separate
    // from the unknown case above.
    if (!ParseIqDatatype(datatype, iq.coding, iq.channels)) {
        refusals.Refuse(Refusal::RawTypeUnsupported,
                        "Rejected as sample type %s is not read (cf32, ci32, ci16, cu16, ci8, cu8 and their real forms, "
                        "_le or _be)\n",
                        datatype.c_str());
        return refusals.Result();
    }
    // A zero or negative rate from the caller falls back to the name's rate, when the name gives
    // one.
    const bool nameRate = given.sampleRate <= 0.0 && named && named->sampleRate;
    iq.sampleRate = given.sampleRate > 0.0 ? given.sampleRate : nameRate ? *named->sampleRate : 0.0;
    // Written so that NaN also fails: it compares false and is refused along with rates that are
    // not positive or not below 1e12.
    if (!(iq.sampleRate > 0.0 && iq.sampleRate < 1e12)) {
        refusals.Refuse(Refusal::RawRateUnknown, "Rejected as the sample rate of %s is not known\n", name.c_str());
        return refusals.Result();
    }
    Trace("Sample rate = %.10g (from %s)\n", iq.sampleRate, nameRate ? "the file name" : "the caller");
    // given.centre is optional, so a caller's explicit 0 still overrides the name.
    iq.centre = given.centre ? *given.centre : named ? named->centre : 0.0;
    // A non-finite centre, or one of 1e15 or more in magnitude, is treated as unknown.
    if (!std::isfinite(iq.centre) || std::fabs(iq.centre) >= 1e15)
        iq.centre = 0.0;
    Trace("Centre frequency = %.10g (from %s)\n", iq.centre,
          given.centre ? "the caller" : named ? "the file name" : "nowhere: unknown");
    // The start time comes only from the name; otherwise it stays reset.
    if (named && named->start) {
        recording.m_startTime = named->start;
        Trace("Start time %s, from the file name (%s)\n", ConsoleText(*named->start).c_str(), named->convention);
    }
    // Counts the whole archive, matching the description's default offset of 0.
    iq.bytes = archive.Length();
    Trace("OK, raw %s %s samples\n", datatype.c_str(), iq.channels == 2 ? "I/Q" : "real");
    return ReadIqRecording(archive, iq, recording, limits, refusals);
}
