#include "recording/RawIq.h"

#include "recording/IqRecording.h"
#include "recording/Readers.h"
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
// .raw says none.
constexpr Extension DATATYPES[] = {
    {".cf32", "cf32_le"}, {".cs16", "ci16_le"}, {".cs8", "ci8"}, {".cu8", "cu8"},
};

// A whole number of at most 15 digits: gqrx writes Hz as plain digits.
std::optional<double> Digits(const std::string& text)
{
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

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
    const size_t dot = fileName.rfind('.');
    const std::vector<std::string> parts = Split(fileName.substr(0, dot), '_');
    // gqrx_<date>_<time>_<centre Hz>_<rate S/s>_fc
    if (parts.size() != 6 || parts[0] != "gqrx" || parts[5] != "fc" || parts[1].size() != 8 || parts[2].size() != 6 ||
        !Digits(parts[1]) || !Digits(parts[2]))
        return std::nullopt;
    const std::optional<double> centre = Digits(parts[3]);
    const std::optional<double> rate = Digits(parts[4]);
    if (!centre || !rate)
        return std::nullopt;
    return GqrxName{*centre, *rate, "cf32_le"};
}

RawIqSettings RawIqNameSays(const std::string& fileName)
{
    RawIqSettings says;
    says.format = DatatypeOfExtension(LowerExtension(fileName));
    if (const std::optional<GqrxName> gqrx = ParseGqrxName(fileName)) {
        if (says.format.empty())
            says.format = gqrx->datatype;
        says.sampleRate = gqrx->sampleRate;
        says.centre = gqrx->centre;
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
    recording.ClearChannels();
    const std::string& name = archive.FileName();
    Trace("Raw I/Q file %s, %llu bytes\n", name.c_str(), static_cast<unsigned long long>(archive.Length()));
    const std::optional<GqrxName> gqrx = ParseGqrxName(name);
    std::string datatype = DatatypeOfExtension(LowerExtension(name));
    const char* typeFrom = "the extension";
    if (!given.format.empty()) {
        datatype = given.format;
        typeFrom = "the caller";
    } else if (datatype.empty() && gqrx) {
        datatype = gqrx->datatype;
        typeFrom = "the name";
    }
    if (datatype.empty()) {
        refusals.Refuse(Refusal::RawTypeUnknown, "Rejected as the sample type of %s is not known\n", name.c_str());
        return refusals.Result();
    }
    Trace("Sample type = %s (from %s)\n", datatype.c_str(), typeFrom);

    IqDescription iq;
    if (!ParseIqDatatype(datatype, iq.coding, iq.channels)) {
        refusals.Refuse(Refusal::RawTypeUnsupported,
                        "Rejected as sample type %s is not read (cf32, ci32, ci16, cu16, ci8, cu8 and their real forms, "
                        "_le or _be)\n",
                        datatype.c_str());
        return refusals.Result();
    }
    iq.sampleRate = given.sampleRate > 0.0 ? given.sampleRate : gqrx ? gqrx->sampleRate : 0.0;
    if (!(iq.sampleRate > 0.0 && iq.sampleRate < 1e12)) {
        refusals.Refuse(Refusal::RawRateUnknown, "Rejected as the sample rate of %s is not known\n", name.c_str());
        return refusals.Result();
    }
    Trace("Sample rate = %.10g (from %s)\n", iq.sampleRate, given.sampleRate > 0.0 ? "the caller" : "the name");
    iq.centre = given.centre ? *given.centre : gqrx ? gqrx->centre : 0.0;
    if (!std::isfinite(iq.centre) || std::fabs(iq.centre) >= 1e15)
        iq.centre = 0.0;
    Trace("Centre frequency = %.10g (from %s)\n", iq.centre,
          given.centre ? "the caller" : gqrx ? "the name" : "nowhere: unknown");
    iq.bytes = archive.Length();
    Trace("OK, raw %s %s samples\n", datatype.c_str(), iq.channels == 2 ? "I/Q" : "real");
    return ReadIqRecording(archive, iq, recording, limits, refusals);
}
