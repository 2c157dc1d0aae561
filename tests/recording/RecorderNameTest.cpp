// Recorders' file names: each convention, and names that look alike but are not one.
#include "platform/Archive.h"
#include "platform/Trace.h"
#include "recording/Readers.h"
#include "recording/RecorderName.h"
#include "recording/Recording.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Builds an expected StartTime. utc is false for names whose time carries no Z; the cases below
// expect those times as local.
StartTime Utc(int year, int month, int day, int hour, int minute, int second, bool utc = true)
{
    return {year, month, day, hour, minute, second, utc};
}

} // namespace

TEST(RecorderName, EachConventionGivesItsCentreRateAndStart)
{
    struct Case {
        const char* name;
        const char* convention; // null: no recorder's name
        double centre;
        std::optional<double> rate;
        std::optional<StartTime> start;
    };
    // Centres come with Hz, kHz, M or G units. A rate comes only from rtl_433 and gqrx names, and
    // a start from every convention except rtl_433. The 2024 leap day parses, while the same day
    // in 2023 does not.
    const Case cases[] = {
        {"SDRSharp_20170125_095238Z_96500000Hz_IQ.wav", "SDR#", 96.5e6, std::nullopt, Utc(2017, 1, 25, 9, 52, 38)},
        {"HDSDR_20240102_030405Z_137100kHz_RF.wav", "HDSDR", 137.1e6, std::nullopt, Utc(2024, 1, 2, 3, 4, 5)},
        {"HDSDR_20240229_030405_7074.5kHz_AF.wav", "HDSDR", 7074.5e3, std::nullopt, Utc(2024, 2, 29, 3, 4, 5, false)},
        {"SDRuno_20200909_180142Z_7100kHz.wav", "SDRuno", 7.1e6, std::nullopt, Utc(2020, 9, 9, 18, 1, 42)},
        {"baseband_14074000Hz_19-23-51_26-03-2021.wav", "SDR++", 14.074e6, std::nullopt,
         Utc(2021, 3, 26, 19, 23, 51, false)},
        {"g001_433.92M_250k.cu8", "rtl_433", 433.92e6, 250e3, std::nullopt},
        {"G017_1.09G_2.4M.cs16", "rtl_433", 1.09e9, 2.4e6, std::nullopt},
        {"gqrx_20160401_215335_433920000_1000000_fc.raw", "gqrx", 433.92e6, 1e6, Utc(2016, 4, 1, 21, 53, 35, false)},
        // Alike, but not such names.
        {"SDRSharp_20170125_095238Z_96500000_IQ.wav", nullptr, 0, std::nullopt, std::nullopt}, // no unit
        {"SDRSharp_20231345_095238Z_96500000Hz_IQ.wav", nullptr, 0, std::nullopt, std::nullopt}, // month 13
        {"HDSDR_20230229_030405Z_137100kHz_RF.wav", nullptr, 0, std::nullopt, std::nullopt},    // not a leap year
        {"SDRuno_20200909_250142Z_7100kHz.wav", nullptr, 0, std::nullopt, std::nullopt},        // hour 25
        {"SDRuno_20200909_180142Z_7100kHz_extra.wav", nullptr, 0, std::nullopt, std::nullopt},
        {"baseband_14074000_19-23-51_26-03-2021.wav", nullptr, 0, std::nullopt, std::nullopt},
        {"baseband_14074000Hz_19-23-51_32-03-2021.wav", nullptr, 0, std::nullopt, std::nullopt},
        {"g001_433.92_250k.cu8", nullptr, 0, std::nullopt, std::nullopt},
        {"g1_433.92M_250k.cu8", nullptr, 0, std::nullopt, std::nullopt},
        {"g001_433.92M_0k.cu8", nullptr, 0, std::nullopt, std::nullopt}, // no rate of 0
        {"g001_433.92M_250.cu8", nullptr, 0, std::nullopt, std::nullopt},
        {"SDRSharp_20170125_095238Z_96.5.1MHz_IQ.wav", nullptr, 0, std::nullopt, std::nullopt},
        {"recording.wav", nullptr, 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RecorderName> parsed = ParseRecorderName(c.name);
        // A name either parses whole or not at all. The convention is null exactly when no result
        // is expected.
        ASSERT_EQ(parsed.has_value(), c.convention != nullptr);
        if (!parsed)
            continue;
        EXPECT_STREQ(parsed->convention, c.convention);
        // 137100kHz must give 137.1e6 exactly as a double, so kHz is scaled by 1000 before the
        // comparison.
        EXPECT_DOUBLE_EQ(parsed->centre, c.centre);
        EXPECT_EQ(parsed->sampleRate, c.rate);
        // Names whose time ends without a Z expect utc false. The start comparison therefore
        // checks the zone flag as well as the date and time.
        EXPECT_EQ(parsed->start, c.start);
    }
}

TEST(RecorderName, AWavNameFillsWhatTheHeaderLeavesAndTheChunkWins)
{
    WavBuilder plain;
    plain.Samples16(std::vector<int16_t>(40, 3));
    // A copy of the plain file with an auxi chunk naming 7 MHz added, so the two files differ only
    // in that chunk.
    WavBuilder withAuxi = plain;
    withAuxi.AddChunk("auxi", AuxiBody(7000000));
    struct Case {
        const WavBuilder* wav;
        double centre;
        const char* line; // null: no line from the name
    };
    const std::string name = "SDRSharp_20170125_095238Z_96500000Hz_IQ.wav";
    // Without the chunk, the name gives both the centre and the start time. With it, the chunk's 7
    // MHz is used and no centre from the name is reported.
    for (const Case& c : {Case{&plain, 96.5e6, "Centre frequency 96.5 MHz, from the file name (SDR#)\n"},
                          Case{&withAuxi, 7e6, nullptr}}) {
        TraceCapture console;
        Recording recording;
        // Both files are read under the same recorder name, so only the chunk can change the
        // outcome.
        const std::unique_ptr<Archive> archive = Archive::FromMemory(name, c.wav->Bytes());
        ASSERT_TRUE(ReadRecording(*archive, name, recording, ReadLimits()).Accepted());
        EXPECT_EQ(recording.m_centreFrequency, c.centre);
        EXPECT_EQ(console.Contains("Centre frequency 96.5 MHz"), c.line != nullptr) << console.Text();
        if (c.line) {
            EXPECT_TRUE(console.Contains(c.line)) << console.Text();
            EXPECT_TRUE(console.Contains("Start time 2017-01-25 09:52:38 UTC, from the file name (SDR#)\n"));
            ASSERT_TRUE(recording.m_startTime);
            EXPECT_EQ(IsoText(*recording.m_startTime), "2017-01-25T09:52:38Z");
        }
    }
}

TEST(RecorderName, UnixTimesBecomeCalendarTimes)
{
    // The Unix epoch itself, marked as UTC.
    EXPECT_EQ(StartTimeFromUnix(0), Utc(1970, 1, 1, 0, 0, 0));
    // 951782400 falls on 29 February 2000, the leap day of a century year divisible by 400.
    EXPECT_EQ(StartTimeFromUnix(951782400), Utc(2000, 2, 29, 0, 0, 0));
    EXPECT_EQ(StartTimeFromUnix(1485337958), Utc(2017, 1, 25, 9, 52, 38));
    // 253402300799 is the last second of the year 9999. One second later there is no four-digit
    // year, and the result is nullopt.
    EXPECT_EQ(StartTimeFromUnix(253402300799), Utc(9999, 12, 31, 23, 59, 59));
    EXPECT_EQ(StartTimeFromUnix(253402300800), std::nullopt);
}
