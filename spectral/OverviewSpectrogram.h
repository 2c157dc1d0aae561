// The overview of a whole recording, whatever its length: a fixed number of rows, each the
// average power spectrum of the transforms of its stretch of the recording, made from blocks
// of samples as they are read, so that the recording is never held whole. Rows go to a sink
// as each is finished, for a front end to draw them as they come. Frequencies are those of
// the spectrum: an I/Q pair spans the whole band about the centre, one channel (real) the
// positive half from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

struct OverviewLayout {
    int64_t frames = 0;  // covered by the rows: whole transforms from the first frame
    int rows = 0;        // 0: too short for one transform
    int fftLength = 0;   // points of each transform (transforms follow one another, no overlap)
    int channels = 2;    // 2: I/Q, 1: real

    // Values in a row: the transform's points for I/Q, half of them for a real signal.
    int Bins() const { return channels == 1 ? fftLength / 2 : fftLength; }
    // The row a frame falls in, and a row's first frame; rows split the frames evenly.
    int RowOfFrame(int64_t frame) const;
    int64_t RowStart(int row) const;
    // Hz from the centre frequency of a (fractional) bin, as the spectrum places its bins.
    double OffsetOfBin(double bin, double sampleRate) const;
};

// Transforms of fftLength points (a power of two) over `frames`, in at most maxRows rows of
// at least two transforms each (so that every row has a whole transform of its own), and of
// 16 where that still gives one row; shorter transforms for a recording too short for two.
OverviewLayout ChooseOverviewLayout(int64_t frames, int channels, int fftLength = 1024, int maxRows = 2048);

// A finished row: its index and its Bins() values, dB of the mean power (16-bit sample
// units, a full-scale tone reads about 90 dB), lowest frequency first. Never NaN.
using OverviewRowSink = std::function<void(int row, std::span<const float> values)>;

class OverviewBuilder {
public:
    // The sink is called on the caller's thread, rows in order.
    OverviewBuilder(const OverviewLayout& layout, OverviewRowSink sink);
    ~OverviewBuilder();
    OverviewBuilder(const OverviewBuilder&) = delete;
    OverviewBuilder& operator=(const OverviewBuilder&) = delete;

    // Adds the next `count` frames (`second` null for one channel); frames past the layout's
    // are left out.
    void Add(const int16_t* first, const int16_t* second, int64_t count);
    // Ends the rows: the last is handed on, and any row no transform reached gets the floor.
    void Finish();

    int RowsDone() const { return m_rowsDone; }
    // The memory the builder holds beyond the rows it hands on, in bytes.
    size_t WorkingBytes() const;

private:
    void Transform(const int16_t* first, const int16_t* second, size_t count, int64_t firstFrame);
    void AddPower(const float* power, int64_t frame);
    void EmitUpTo(int row);

    OverviewLayout m_layout;
    OverviewRowSink m_sink;
    std::unique_ptr<float[]> m_window;
    double m_norm = 1.0;               // the window's sum, squared
    std::vector<int16_t> m_carry[2];   // frames of a transform split between blocks
    int64_t m_frame = 0;               // frames added so far
    std::vector<double> m_sum;         // the current row's powers
    int m_sumTransforms = 0;
    int m_row = 0;                     // the row being summed
    int m_rowsDone = 0;
    std::vector<float> m_batch;        // powers of a batch of transforms, worked out together
    std::vector<float> m_values;       // a row as handed on
};
