/*
 * Tests for NotchCompensation, the per-point gain that makes up for bins lost to the display mask.
 * Each test builds spectra with PlacedSpectra, sets m_displayMask by hand where it needs one, and
 * checks the gains returned for a given number of points. The gain stays exactly 1 with no mask,
 * with a mask of ones, or with at least one point per bin. It rises only where a point's
 * neighbourhood lost bins.
 */
#include "SpectralTestSupport.h"
#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(NotchCompensation, IsAllOnesWithoutAMaskOrWithAtLeastOnePointPerBin)
{
    auto spectra = PlacedSpectra(64);
    auto gains = spectra->NotchCompensation(16);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(gains[j], 1.0f) << j;

    // make_unique<float[]> zero-initialises, so every bin reads as notched; at 64 or 100 points
    // the gains must still be 1.
    spectra->m_displayMask = std::make_unique<float[]>(64); // all notched
    for (int count : {64, 100}) {
        gains = spectra->NotchCompensation(count);
        for (int j = 0; j < count; ++j)
            ASSERT_EQ(gains[j], 1.0f) << count << " points, " << j;
    }
    // Even zero points yields a non-null array.
    EXPECT_NE(spectra->NotchCompensation(0), nullptr);
}

TEST(NotchCompensation, AMaskOfOnesGivesExactlyOne)
{
    auto spectra = PlacedSpectra(64);
    spectra->m_displayMask = std::make_unique<float[]>(64);
    std::fill_n(spectra->m_displayMask.get(), 64, 1.0f);
    for (int count : {1, 3, 16, 63}) {
        const auto gains = spectra->NotchCompensation(count);
        for (int j = 0; j < count; ++j)
            ASSERT_EQ(gains[j], 1.0f) << count << " points, " << j;
    }
}

// 64 bins, 16 points: point j gathers bins 4j - 8 ... 4j + 8 (wrapping round), tapered.
TEST(NotchCompensation, RaisesPointsWhoseNeighbourhoodLostBinsAndNoOthers)
{
    auto spectra = PlacedSpectra(64);
    spectra->m_displayMask = std::make_unique<float[]>(64);
    std::fill_n(spectra->m_displayMask.get(), 64, 1.0f);
    // Bins 31 and 32 lie in the neighbourhoods of points 7 to 9 (point 8 sits at bin 32). Bins 62
    // and 63 wrap into those of points 15 and 0.
    for (int bin : {31, 32, 62, 63})
        spectra->m_displayMask[bin] = 0.0f;
    const auto gains = spectra->NotchCompensation(16);
    EXPECT_GT(gains[8], gains[7]) << "the point on the notch loses the most";
    EXPECT_GT(gains[7], 1.0f);
    EXPECT_GT(gains[9], 1.0f);
    EXPECT_GT(gains[0], 1.0f) << "bins 62 and 63 are next to bin 0";
    EXPECT_GT(gains[15], 1.0f);
    // These points reach none of the notched bins. For example, point 5 gathers bins 12 to 28 and
    // point 11 gathers bins 36 to 52.
    for (int j : {2, 3, 4, 5, 11, 12, 13})
        EXPECT_EQ(gains[j], 1.0f) << j;
}

// A neighbourhood without (almost) any bin left keeps gain 1: nothing measured is left to raise.
TEST(NotchCompensation, AnAllNotchedNeighbourhoodKeepsGainOne)
{
    auto spectra = PlacedSpectra(64);
    spectra->m_displayMask = std::make_unique<float[]>(64);
    std::fill_n(spectra->m_displayMask.get(), 64, 1.0f);
    // The notch covers point 8's whole neighbourhood (bins 24 to 40). It covers bins 16 to 24 of
    // point 4's (bins 8 to 24).
    for (int bin = 16; bin <= 48; ++bin)
        spectra->m_displayMask[bin] = 0.0f;
    const auto gains = spectra->NotchCompensation(16);
    EXPECT_EQ(gains[8], 1.0f);
    EXPECT_GT(gains[4], 1.0f) << "half its neighbourhood is left and is raised";
    for (int j = 0; j < 16; ++j)
        EXPECT_TRUE(std::isfinite(gains[j])) << j;
}
