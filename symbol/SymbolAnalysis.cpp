#include "symbol/SymbolAnalysis.h"

#include "platform/Progress.h"
#include "platform/StageClock.h"
#include "platform/Trace.h"
#include "symbol/FirFilter.h"
#include "symbol/SymbolText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

SymbolAnalysis::SymbolAnalysis(int channelCount, double symWidth, ChannelSpan source, double centreFrequency)
    : // The copies exist for at most two channels, and never for more than the source has.
      m_channelCount(std::clamp(channelCount, 0, std::min(MAX_ANALYSED_CHANNELS, static_cast<int>(source.size())))),
      m_symWidth(symWidth),
      m_source(source),
      m_centreFrequency(centreFrequency)
{
}

double SymbolAnalysis::SampleRate() const
{
    return m_channelCount > 0 && m_source[0] ? m_source[0]->m_sampleRate : 0.0;
}

bool SymbolAnalysis::HasSource() const
{
    if (m_channelCount < 1)
        return false;
    for (int i = 0; i < m_channelCount; ++i)
        if (!m_source[i])
            return false;
    return true;
}

bool SymbolAnalysis::HasCopies() const
{
    if (!m_correlator || !HasSource())
        return false;
    for (int i = 0; i < m_channelCount; ++i)
        if (!m_delayed[i] || (m_channelCount == MAX_ANALYSED_CHANNELS && !m_rotationMade))
            return false;
    return true;
}

int SymbolAnalysis::CorrelationStart() const
{
    return std::max(-m_ioffset, 0);
}

int SymbolAnalysis::UsableLength() const
{
    return std::max(m_source[0]->m_count - CorrelationStart(), 0);
}

const PartnerChannel& SymbolAnalysis::Partner(int channel) const
{
    return m_partners[static_cast<size_t>(channel)];
}

bool SymbolAnalysis::SetCyclicExtension(int ce)
{
    // The symbol width is sample rate / subcarrier spacing, and neither has a lower limit
    // where it is entered: 0, negative, infinite or NaN widths all end here.
    if (!std::isfinite(m_symWidth) || m_symWidth < 1.0) {
        Trace("Symbol analysis skipped: a DMT symbol of %g samples cannot be analysed\n", m_symWidth);
        m_correlator.reset();
        m_irepeat = 0;
        return false;
    }
    if (ce < 1) {
        Trace("Symbol analysis skipped: a cyclic extension of %d/64 cannot be analysed\n", ce);
        m_correlator.reset();
        m_irepeat = 0;
        return false;
    }
    m_ceWidth = ce * m_symWidth / 64;
    m_symRepeat = m_symWidth + m_ceWidth;
    const double rounded = std::floor(m_symRepeat + 0.5);
    if (rounded > CeCorrelator::MAX_BINS) {
        Trace("Symbol analysis skipped: an extended symbol of %.0f samples exceeds the %u the correlator holds\n",
              rounded, CeCorrelator::MAX_BINS);
        m_correlator.reset();
        m_irepeat = 0;
        return false;
    }
    const auto bins = static_cast<unsigned int>(rounded);
    if (m_correlator && bins == m_irepeat)
        return true;
    m_correlator = CeCorrelator::Create(bins);
    m_irepeat = m_correlator ? bins : 0;
    return m_correlator != nullptr;
}

double SymbolAnalysis::LoRotation(double ppm) const
{
    const double rate = SampleRate();
    const double factor = ppm / 1e6 + 1;
    if (!(rate > 0.0) || !(factor > 0.0) || !std::isfinite(m_symWidth) || !std::isfinite(m_centreFrequency) ||
        !std::isfinite(rate * factor))
        return 0.0;
    const double loCycles = m_centreFrequency * m_symWidth / (factor * rate);
    // A symbol of ~1e300 samples (a subcarrier spacing of almost 0 Hz) overflows the product.
    if (!std::isfinite(loCycles))
        return 0.0;
    const double loOffset = loCycles - std::floor(loCycles + 0.5);
    const double rotate = loOffset * (-2 * std::numbers::pi);
    const double deg = rotate / std::numbers::pi * 180;
    Trace("loCycles = %f, loOffset=%f, rotate = %f, deg = %f\n", loCycles, loOffset, rotate, deg);
    return rotate;
}

bool SymbolAnalysis::Derotate(double rotation)
{
    if (!HasSource() || !m_correlator)
        return false;
    if (m_rotationMade && m_appliedRotate == rotation)
        return true;
    m_partners = {};
    m_rotationMade = false;

    if (!m_delayed[0]) {
        m_ioffset = static_cast<int>(std::floor(m_symWidth + 0.5));
        const double offset = m_symWidth - m_ioffset;
        Trace("symWidth = %f, m_ioffset = %d, offset = %f\n", m_symWidth, m_ioffset, offset);
        FirFilter delay;
        delay.DesignKaiser(std::numbers::pi, 0.0, 5.0, offset);
        m_ioffset -= 31;
        for (int i = 0; i < m_channelCount; ++i) {
            if (!delay.Filter(&m_delayed[i], nullptr, *m_source[i], 1, 0, 0)) {
                m_delayed = {};
                return false;
            }
        }
    }

    m_appliedRotate = rotation;
    for (int i = 0; i < m_channelCount; ++i)
        m_partners[static_cast<size_t>(i)] = *m_delayed[static_cast<size_t>(i)];
    if (m_channelCount < MAX_ANALYSED_CHANNELS)
        return true; // no Q channel: the delayed copy serves unrotated
    const double rotate = std::isfinite(rotation) ? rotation : 0.0;
    const double c = std::cos(rotate);
    const double s = std::sin(rotate);
    // No rotation at all (a recording without a centre frequency): every turned sample
    // would equal its delayed one, which serves as it is.
    if (c != 1.0 || s != 0.0) {
        for (int i = 0; i < MAX_ANALYSED_CHANNELS; ++i)
            m_partners[static_cast<size_t>(i)] = PartnerChannel(*m_delayed[0], *m_delayed[1], c, s, i == 1);
    }
    m_rotationMade = true;
    return true;
}

double SymbolAnalysis::TakingOffPhase(double plateauPhase) const
{
    return std::remainder(m_appliedRotate - plateauPhase, 2 * std::numbers::pi);
}

SymbolOutcome SymbolAnalysis::Run(const SymbolRunParams& params)
{
    SymbolOutcome out;
    SymbolResults& figures = out.m_figures;
    const bool useRefined = params.m_useRefinedPpm;
    // Until a sweep picks one, the rate is 0 ppm.
    out.m_rate = ChooseRate({}, figures, useRefined);
    if (!HasSource()) {
        Trace("Symbol analysis skipped: no channels to analyse\n");
        return out;
    }
    out.m_sampleRate = SampleRate();
    if (!SetCyclicExtension(params.m_cyclicExtension == 0 ? 5 : params.m_cyclicExtension))
        return out;
    double rotate = LoRotation(out.m_rate.m_ppm);
    ProgressStage("delay and rotation");
    if (!Derotate(rotate))
        return out;
    StageMark("delay and rotation");
    ProgressStage("sweep");

    const bool sweep = params.m_sweepRange >= 0.5;
    double centre = params.m_sweepCentre;
    if (sweep)
        centre = SweepPpm(params.m_sweepRange, centre, out.m_rate.m_pickedPpm, out);
    double picked = sweep ? centre : out.m_rate.m_pickedPpm;
    out.m_rate = ChooseRate(RateChoice{.m_pickedPpm = picked}, figures, useRefined);
    StageMark("sweep");

    rotate = LoRotation(out.m_rate.m_ppm); // the rotation depends on the rate
    if (!Derotate(rotate))
        return out;
    StageMark("rotation at the swept rate");
    ProgressStage("refinement");
    RefineRate(params.m_sweepRange, params.m_sweepCentre, picked, figures);
    StageMark("refined rate and detection");
    // The sweep reads the real part of the correlation only, so an LO near a quarter of the
    // spacing off the grid can lead it tens of ppm astray, beyond the refinement's reach
    // about the rate it picked: a plateau found whose drift could not be fitted. Swept
    // again with the plateau's phase taken off, it sees the whole plateau.
    if (useRefined && sweep && figures.m_xdslDetected && !figures.m_ppmRefined && figures.m_plateauPhase) {
        rotate = TakingOffPhase(*figures.m_plateauPhase);
        Trace("Sweep again with the plateau's phase taken off: rotate = %f, deg = %f\n", rotate,
              rotate / std::numbers::pi * 180);
        if (!Derotate(rotate))
            return out;
        out.m_sweep.clear();
        centre = SweepPpm(params.m_sweepRange, params.m_sweepCentre, picked, out);
        picked = centre;
        out.m_rate = ChooseRate(RateChoice{.m_pickedPpm = picked}, figures, useRefined);
        RefineRate(params.m_sweepRange, params.m_sweepCentre, picked, figures);
        StageMark("sweep and refinement with the plateau's phase");
    }
    RateChoice rate = ChooseRate(out.m_rate, figures, useRefined);
    out.m_rate = rate;
    if (rate.m_refined)
        rotate = LoRotation(rate.m_ppm);
    // The refinement measured the phase the LO's place off the subcarrier grid gives the
    // correlation; taken off as well, the noise measurement and the FFT correlation see the
    // whole plateau in the real part. That phase is there whether or not the drift gave a
    // rate (too few stretches for a fit, a drift at the end of the search, a plateau below
    // the detection threshold): without it an LO a quarter of the spacing off the grid
    // leaves next to nothing of the plateau to measure.
    if (useRefined && figures.m_plateauPhase) {
        rotate = TakingOffPhase(*figures.m_plateauPhase);
        Trace("LO rotation from the plateau's phase: rotate = %f, deg = %f\n", rotate,
              rotate / std::numbers::pi * 180);
    }
    if (!Derotate(rotate))
        return out;
    if (rate.m_refined)
        centre = rate.m_ppm;
    figures.m_loRotation = rotate;
    rate.m_rotation = rotate;
    out.m_rate = rate;

    const int start = CorrelationStart();
    const int length = UsableLength();
    ProgressStage("noise");
    MeasureNoise(start, length, std::fmod(m_symRepeat * 0.5 + RealignOf(rate), m_symRepeat), rate, out);
    out.m_zeroLinesAtRun = out.m_zeroLines;
    StageMark("noise measurement");
    ProgressStage("FFT correlation");
    out.m_rateCorrection = params.m_rateCorrection;
    FftCorrelate(start, length, params.m_drawFftCorrelation, false, centre,
                 std::fmod(2 * m_symRepeat - RealignOf(rate), m_symRepeat), rate, out);
    StageMark("FFT correlation");
    ReportRefinement(figures);
    out.m_completed = true;
    return out;
}
