// One case of the pipeline fuzz target: the raw fields at the front of the input, what
// they mean for a document, and, after them, the samples. The seed maker writes the same
// fields through Fields(), so seeds and target never disagree on the layout.
#pragma once

#include <array>
#include <cstdint>

class CQuorvaneDoc;
class CviewParams;
class FuzzInput;
struct PaintedLayout;

struct PipelineCase {
    // Frames a case may hold: a few thousand keep one run of the whole analysis fast.
    static constexpr int MAX_FRAMES = 4096;
    static constexpr int MAX_CALIBRATION_POINTS = 4;

    enum Flag : uint16_t {
        MONO = 1,            // the second channel repeats the first, as the reader makes mono files
        RCVR_CORRECTION = 2, // the reader added 1000 Hz to the stated rate
        COMPARE = 4,         // File > New then compares the recording with itself
    };
    enum ViewSwitch : uint8_t {
        RECIPROCAL = 1,
        SHOW_FFT_OF_FFT = 2,
        SHOW_IQ_ROTATE = 4,
        ALLOW_MULTI_LINE = 8,
        REVEAL_MASKED = 16,
        SHOW_CALIBRATION = 32,
        USE_THERE = 64,
    };

    // One mouse action on the pane of graph m_slot, in the pane's pixels: a click (press and
    // release at the same pixel), a drag (released m_dx, m_dy further on) or a wheel turn.
    struct MouseEvent {
        uint8_t m_slot = 0;
        uint8_t m_action = 0; // bits 0-1: click, drag, wheel; bit 2 Ctrl; bit 3 Shift; bits 4-7: wheel notches + 8
        uint16_t m_x = 0;
        uint16_t m_y = 0;
        int8_t m_dx = 0;      // steps of 4 pixels
        int8_t m_dy = 0;
    };
    static constexpr int MOUSE_EVENTS = 3;

    struct View {
        uint16_t m_width = 0;          // Spectrum Width KHz over its range
        uint16_t m_averaging = 0;      // Averaging Bandwidth Hz over its range
        double m_centre = 0.0;         // Spectrum Centre MHz: unranged
        double m_maxHzPerTone = 0.0;   // unranged
        double m_maxTonesPerMHz = 0.0; // unranged
        uint8_t m_switches = 0;
    };

    uint32_t m_sampleRate = 0;      // Hz as a file states it; 0 reads as 1 (the reader refuses 0)
    uint32_t m_centreFrequency = 0; // Hz as an auxi or rcvr chunk states it
    uint16_t m_flags = 0;
    uint16_t m_fftBandwidth = 0;    // over the ranges of the analysis dialog ...
    uint16_t m_notchLevel = 0;
    uint8_t m_cyclicExtension = 0;
    double m_spacing = 0.0;         // DSL Subcarrier spacing Hz: unranged
    uint16_t m_ppmRange = 0;
    uint16_t m_ppmCentre = 0;
    uint16_t m_peakSignal = 0;      // ... and of the generator's peak signal
    std::array<View, 2> m_views;    // at reading, then from "View Params"
    std::array<MouseEvent, MOUSE_EVENTS> m_mouse; // after the analysis, before "View Params"
    uint16_t m_paintWidth = 0;
    uint16_t m_paintHeight = 0;
    uint8_t m_calibrationCounts = 0; // view curve points in the low nibble, response in the high
    std::array<double, 4 * MAX_CALIBRATION_POINTS> m_calibration{}; // (Hz, dB) pairs, view then response

    template <class Io, class Case>
    static void Fields(Io& io, Case& c)
    {
        io.U32(c.m_sampleRate);
        io.U32(c.m_centreFrequency);
        io.U16(c.m_flags);
        io.U16(c.m_fftBandwidth);
        io.U16(c.m_notchLevel);
        io.U8(c.m_cyclicExtension);
        io.F64(c.m_spacing);
        io.U16(c.m_ppmRange);
        io.U16(c.m_ppmCentre);
        io.U16(c.m_peakSignal);
        for (auto& view : c.m_views) {
            io.U16(view.m_width);
            io.U16(view.m_averaging);
            io.F64(view.m_centre);
            io.F64(view.m_maxHzPerTone);
            io.F64(view.m_maxTonesPerMHz);
            io.U8(view.m_switches);
        }
        for (auto& event : c.m_mouse) {
            io.U8(event.m_slot);
            io.U8(event.m_action);
            io.U16(event.m_x);
            io.U16(event.m_y);
            io.I8(event.m_dx);
            io.I8(event.m_dy);
        }
        io.U16(c.m_paintWidth);
        io.U16(c.m_paintHeight);
        io.U8(c.m_calibrationCounts);
        for (double& value : c.m_calibration)
            io.F64(value);
    }

    static PipelineCase Read(FuzzInput& input);

    // Puts the recording (interleaved 16-bit I/Q frames from the rest of the input) and
    // every value into a fresh document, as the reader would leave it before its analysis.
    // False when the input holds no frame.
    bool Fill(CQuorvaneDoc& doc, FuzzInput& input) const;
    // View block `which` into a view set, as the dialog would store it.
    void ApplyView(CviewParams& view, int which) const;

    // Sends mouse event `which` to the document as the desktop program's view would, with
    // the layouts of the last paint of each slot.
    void SendMouse(CQuorvaneDoc& doc, const std::array<PaintedLayout, 10>& painted, int which) const;

    double Peak() const;
    int PaintWidth() const { return m_paintWidth % 2048; }
    int PaintHeight() const { return m_paintHeight % 2048; }
};
