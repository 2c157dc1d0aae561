/*
 * Turns the fixed fields of a fuzz case into the state of a document. Read fills a case through
 * the shared Fields layout. Fill builds a two-channel recording from the remaining input bytes,
 * sets analysis parameters and calibration curves, hands them to the document and then applies
 * view block 0. ApplyView maps one view block onto view parameters, and SendMouse replays one
 * mouse event through a PaneMouse against the layout last painted for its slot. Raw 16-bit fields
 * are spread over dialog ranges by Ranged, and non-finite doubles are replaced by defaults through
 * Finite.
 */
#include "PipelineCase.h"

#include "FuzzInput.h"

#include "calibration/CalibrationTable.h"
#include "document/PaneMouse.h"
#include "document/QuorvaneDoc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A 16-bit field over a dialog's range, both ends included.
double Ranged(uint16_t raw, double min, double max)
{
    // Raw 0 gives min and 65535 gives max; for Peak, raw 32768 gives 32 + 32735 * 0.5000076, about
    // 16400.
    return min + (max - min) * (raw / 65535.0);
}

// The dialogs take any finite number for an unranged field, and nothing else.
double Finite(double raw, double otherwise)
{
    return std::isfinite(raw) ? raw : otherwise;
}

void FillTable(CalibrationTable& table, const double* pairs, int count)
{
    // Keyed by frequency, so the points come out sorted by Hz and a repeated frequency keeps the
    // value of its last pair; a pair with a NaN or infinite member is dropped, and count 0 sets an
    // empty table.
    std::map<double, double> points;
    for (int i = 0; i < count; ++i)
        if (std::isfinite(pairs[2 * i]) && std::isfinite(pairs[2 * i + 1]))
            points[pairs[2 * i]] = pairs[2 * i + 1];
    table.SetPoints(std::move(points));
}

} // namespace

PipelineCase PipelineCase::Read(FuzzInput& input)
{
    PipelineCase c;
    Fields(input, c);
    return c;
}

void PipelineCase::SendMouse(CQuorvaneDoc& doc, const std::array<PaintedLayout, 10>& painted, int which) const
{
    const MouseEvent& e = m_mouse[static_cast<size_t>(which)];
    const int slot = e.m_slot % GRAPH_SLOTS;
    // Pixels of the pane, a little beyond its edges included.
    const int x = e.m_x % (PaintWidth() + 16) - 8;
    const int y = e.m_y % (PaintHeight() + 16) - 8;
    const bool ctrl = e.m_action & 4;
    const bool shift = e.m_action & 8;
    const PaintedLayout& layout = painted[static_cast<size_t>(slot)];
    PaneMouse mouse;
    // The low two bits choose the action: 0 click, 1 drag, 2 and 3 both a wheel turn.
    switch (e.m_action & 3) {
    case 0:
        mouse.Press(doc, slot, layout, x, y);
        mouse.Release(doc, slot, layout, x, y, ctrl, shift);
        break;
    case 1:
        mouse.Press(doc, slot, layout, x, y);
        // The offsets are signed steps of 4 pixels, so m_dx = -3 releases 12 pixels to the left,
        // possibly outside the pane.
        mouse.Release(doc, slot, layout, x + 4 * e.m_dx, y + 4 * e.m_dy, ctrl, shift);
        break;
    default:
        // The high nibble is 0..15, giving -8..7 notches of 120; action 0x52 turns by (5 - 8) *
        // 120 = -360, and 0x82 turns by 0.
        mouse.Wheel(doc, slot, layout, x, y, ((e.m_action >> 4) - 8) * 120);
        break;
    }
}

double PipelineCase::Peak() const
{
    return Ranged(m_peakSignal, 32, 32767);
}

void PipelineCase::ApplyView(CviewParams& view, int which) const
{
    const View& v = m_views[static_cast<size_t>(which)];
    view.m_spectrumWidth = Ranged(v.m_width, 0.03, 30000);
    view.m_averagingBandwidth = Ranged(v.m_averaging, 0, 30000);
    view.m_spectrumCentre = Finite(v.m_centre, 0.0);
    view.m_maxHzPerTone = Finite(v.m_maxHzPerTone, 9000.0);
    view.m_maxTonesPerMHz = Finite(v.m_maxTonesPerMHz, 1000.0);
    view.m_fftOfFftReciprocal = v.m_switches & RECIPROCAL;
    view.m_showFftOfFft = v.m_switches & SHOW_FFT_OF_FFT;
    view.m_showIqRotate = v.m_switches & SHOW_IQ_ROTATE;
    view.m_allowMultiLine = v.m_switches & ALLOW_MULTI_LINE;
    view.m_revealMasked = v.m_switches & REVEAL_MASKED;
    view.m_showCalibration = v.m_switches & SHOW_CALIBRATION;
    view.m_useThere = v.m_switches & USE_THERE;
}

bool PipelineCase::Fill(CQuorvaneDoc& doc, FuzzInput& input) const
{
    const int frames = static_cast<int>(std::min<size_t>(input.Remaining() / 4, MAX_FRAMES));
    if (frames == 0)
        return false;
    // A stated rate of 0 is read as 1 Hz.
    const double rate = std::max<uint32_t>(m_sampleRate, 1);
    Recording recording;
    for (int c = 0; c < 2; ++c) {
        recording.m_channels[static_cast<size_t>(c)] = SampleChannel::Create(frames, rate);
        if (!recording.m_channels[static_cast<size_t>(c)])
            return false;
    }
    recording.m_channelCount = 2;
    int16_t* i = recording.m_channels[0]->m_samples.get();
    int16_t* q = recording.m_channels[1]->m_samples.get();
    const uint8_t* bytes = input.Rest();
    for (int f = 0; f < frames; ++f, bytes += 4) {
        // memcpy reads the unaligned bytes in the machine's byte order.
        std::memcpy(&i[f], bytes, 2);
        // With MONO, Q takes the same two bytes as I, so both channels are equal.
        std::memcpy(&q[f], (m_flags & MONO) ? bytes : bytes + 2, 2);
    }

    recording.m_header.SampleRate = static_cast<uint32_t>(rate);
    recording.m_centreFrequency = m_centreFrequency;
    recording.m_rateCorrection = (m_flags & RCVR_CORRECTION) ? 1000 : 0;

    // Starting from the document's current parameters keeps every field not set below.
    CanalysisParams a = doc.AnalysisParams();
    a.m_rawFftBandwidth = Ranged(m_fftBandwidth, 1, 100000);
    a.m_carrierNotchLevel = Ranged(m_notchLevel, 0, 99);
    // Always 2..16, whatever the byte.
    a.m_cyclicExtension = 2 + m_cyclicExtension % 15;
    a.m_subcarrierSpacing = Finite(m_spacing, 4312.5);
    a.m_ppmSweepRange = Ranged(m_ppmRange, 0, 10000);
    a.m_ppmCentre = Ranged(m_ppmCentre, -10000, 10000);

    // Each nibble can reach 15, but at most MAX_CALIBRATION_POINTS pairs are read.
    const int viewPoints = std::min(m_calibrationCounts & 0x0F, MAX_CALIBRATION_POINTS);
    const int responsePoints = std::min(m_calibrationCounts >> 4, MAX_CALIBRATION_POINTS);
    FillTable(*recording.m_hereCalibration, m_calibration.data(), viewPoints);
    // The response pairs start after the view pairs, at element 2 * MAX_CALIBRATION_POINTS.
    FillTable(*recording.m_responseCalibration, m_calibration.data() + 2 * MAX_CALIBRATION_POINTS, responsePoints);
    // As the reader does: the response curve says 0 dB at the centre frequency.
    if (!recording.m_responseCalibration->Points().empty())
        recording.m_responseCalibration->OffsetValues(-recording.m_responseCalibration->Interpolate(recording.m_centreFrequency));
    // The recording is moved into the document and not used here afterwards.
    doc.TakeRecording(std::move(recording), a);

    CviewParams view = doc.ViewParams();
    ApplyView(view, 0);
    doc.SetViewParams(view);
    return true;
}
