// A correction curve over absolute radio frequency (Hz → dB): a smooth cubic through its
// points, continued in a straight line beyond the end points. A table remembers the
// recording it belongs to, because the names of the files it reads and writes derive
// from it: <folder>calibration/<name>.vew for the view curve, a .csv found by search for
// the receiver response.
#pragma once

#include <map>
#include <string>

class CalibrationTable {
public:
    CalibrationTable() = default;
    // Copies carry the curve and the recording, never the cache: cached positions point
    // into the source's map.
    CalibrationTable(const CalibrationTable& other);
    CalibrationTable& operator=(const CalibrationTable& other);
    CalibrationTable(CalibrationTable&& other) noexcept;
    CalibrationTable& operator=(CalibrationTable&& other) noexcept;
    ~CalibrationTable() = default;

    // fileName is the recording's name without folder, fullPath its whole path. A name
    // that is not the tail of the path after a '/' leaves the table without a folder, so
    // that no file is ever derived from a path we cannot trust.
    void SetRecording(const std::string& fileName, const std::string& fullPath);

    // dB at frequencyHz; 0 for an empty table and for a frequency that is not finite.
    // Never NaN or infinite. Not const: it caches the cubic of the last segment used, as
    // callers sweep ascending frequencies one bin after another.
    double Interpolate(double frequencyHz);

    // Makes the curve pass through value at frequencyHz: near an existing point (within
    // m_tolerance) it moves the neighbours, in open space it adds a point. A frequency or
    // value that is not finite is ignored.
    void SetPoint(double frequencyHz, double value);

    // Adds dB to every point (the reader shifts the response curve to 0 dB at the centre).
    void OffsetValues(double dB);
    void RemoveAllPoints();
    // Removes the point nearest frequencyHz when it lies within tol (Hz) of it: Ctrl-click
    // on the curve.
    void RemoveNearestPoint(double frequencyHz, double tol);
    // The curve becomes exactly these points (absolute frequency in Hz → dB, keys finite).
    void SetPoints(std::map<double, double> points);
    const std::map<double, double>& Points() const { return m_points; }

    // Number of points loaded from the recording's calibration .csv; 0 when none was chosen.
    int FindAndLoad();
    // Replaces the points with those of a curve file; returns the data lines accepted. A
    // path that is not a regular file (a folder, a pipe, a device) reads as an empty file.
    int LoadCsv(const std::string& path);
    // The recording's view curve, <m_folder>calibration/<m_targetName>.vew.
    void SaveViewFile();
    int LoadViewFile();

    double m_tolerance = 0.0;             // Hz: an edit closer than this to a point moves it
    std::string m_targetName;             // recording's file name without ".wav"
    std::string m_folder;                 // recording's folder, ending with '/'; empty: none

private:
    using Position = std::map<double, double>::iterator;

    std::map<double, double> m_points; // absolute frequency in Hz → dB, keys finite

    void CacheSegment(Position end);
    double EvaluateCached(double frequencyHz) const;
    bool ViewFileAllowed() const;
    std::string ViewFilePath() const;

    // The cubic of the segment from m_segStart to m_segEnd, in d = f − key(m_segStart).
    bool m_cached = false;
    Position m_segStart;
    Position m_segEnd;
    double m_c0 = 0.0;
    double m_c1 = 0.0;
    double m_c2 = 0.0;
    double m_c3 = 0.0;
};
