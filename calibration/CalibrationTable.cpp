#include "calibration/CalibrationTable.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace {

using Point = std::map<double, double>::value_type;

double SlopeBetween(const Point& from, const Point& to)
{
    return (to.second - from.second) / (to.first - from.first);
}

// Extreme values in a file (1e308 dB) can overflow a sum; such an edit is dropped rather
// than letting an infinite value into the table.
void AddIfFinite(double& target, double amount)
{
    const double sum = target + amount;
    if (std::isfinite(sum))
        target = sum;
}

} // namespace

CalibrationTable::CalibrationTable(const CalibrationTable& other)
    : m_tolerance(other.m_tolerance), m_targetName(other.m_targetName), m_folder(other.m_folder),
      m_points(other.m_points)
{
}

CalibrationTable& CalibrationTable::operator=(const CalibrationTable& other)
{
    if (this != &other) {
        m_tolerance = other.m_tolerance;
        m_points = other.m_points;
        m_targetName = other.m_targetName;
        m_folder = other.m_folder;
    }
    m_cached = false;
    return *this;
}

// A moved map keeps its nodes but not its end position, so the cache cannot travel.
CalibrationTable::CalibrationTable(CalibrationTable&& other) noexcept
    : m_tolerance(other.m_tolerance), m_targetName(std::move(other.m_targetName)),
      m_folder(std::move(other.m_folder)), m_points(std::move(other.m_points))
{
    other.m_cached = false;
}

CalibrationTable& CalibrationTable::operator=(CalibrationTable&& other) noexcept
{
    if (this != &other) {
        m_tolerance = other.m_tolerance;
        m_points = std::move(other.m_points);
        m_targetName = std::move(other.m_targetName);
        m_folder = std::move(other.m_folder);
        other.m_cached = false;
    }
    m_cached = false;
    return *this;
}

void CalibrationTable::SetRecording(const std::string& fileName, const std::string& fullPath)
{
    m_targetName = fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
    m_folder.clear();
    if (fileName.find('/') != std::string::npos || fileName.find('\0') != std::string::npos)
        return;
    if (fullPath.size() < fileName.size() || !fullPath.ends_with(fileName))
        return;
    std::string folder = fullPath.substr(0, fullPath.size() - fileName.size());
    if (!folder.empty() && folder.back() == '/')
        m_folder = std::move(folder);
}

double CalibrationTable::Interpolate(double frequencyHz)
{
    if (m_points.empty() || !std::isfinite(frequencyHz))
        return 0.0;
    const Position end = m_points.upper_bound(frequencyHz);
    if (!m_cached || m_segEnd != end)
        CacheSegment(end);
    return EvaluateCached(frequencyHz);
}

void CalibrationTable::CacheSegment(Position e)
{
    m_segEnd = e;
    const Position s = e == m_points.begin() ? e : std::prev(e);
    m_segStart = s;
    const Position ps = s == m_points.begin() ? s : std::prev(s);
    const Position n = e == m_points.end() ? e : std::next(e);
    const bool hasBefore = ps != s;
    const bool hasAfter = n != m_points.end() && n != e;
    m_cached = true;

    if (e == m_points.end() || e == s) {
        // Beyond an end the curve goes on with the slope of the nearest segment.
        m_c0 = s->second;
        m_c1 = 0.0;
        m_c2 = 0.0;
        m_c3 = 0.0;
        if (hasBefore)
            m_c1 = SlopeBetween(*ps, *s);
        else if (hasAfter)
            m_c1 = SlopeBetween(*e, *n);
        return;
    }

    // Cubic Hermite segment; the end slopes average the neighbouring chords.
    const double h = e->first - s->first;
    const double slope = SlopeBetween(*s, *e);
    const double m0 = hasBefore ? (slope + SlopeBetween(*ps, *s)) * 0.5 : slope;
    const double m1 = hasAfter ? (slope + SlopeBetween(*e, *n)) * 0.5 : slope;
    m_c0 = s->second;
    m_c1 = m0;
    m_c3 = (2.0 * s->second + h * m0 + h * m1 - 2.0 * e->second) / (h * h * h);
    m_c2 = (m1 - m0 - 3.0 * m_c3 * h * h) / (2.0 * h);
}

double CalibrationTable::EvaluateCached(double frequencyHz) const
{
    const double d = frequencyHz - m_segStart->first;
    const double value = m_c0 + m_c1 * d + m_c2 * d * d + m_c3 * d * d * d;
    if (std::isfinite(value))
        return value;

    // Points a few ulps apart (h³ underflows) or values near the limit of a double make
    // the cubic overflow. Inside a segment the straight blend of its ends stays within
    // them; beyond an end the end value holds.
    const bool inner = m_segEnd != m_points.end() && m_segEnd != m_segStart;
    if (inner) {
        const double t = d / (m_segEnd->first - m_segStart->first);
        const double weight = std::isfinite(t) ? std::fmin(1.0, std::fmax(0.0, t)) : 0.5;
        const double blend = m_segStart->second * (1.0 - weight) + m_segEnd->second * weight;
        if (std::isfinite(blend))
            return blend;
    }
    return std::isfinite(m_c0) ? m_c0 : 0.0;
}

void CalibrationTable::SetPoint(double frequencyHz, double value)
{
    // A NaN key would break the map's ordering; an infinite one has no place on the axis.
    if (!std::isfinite(frequencyHz) || !std::isfinite(value))
        return;
    m_cached = false;
    if (m_tolerance <= 0.0)
        m_points.clear();
    if (m_points.empty()) {
        m_points[frequencyHz] = value;
        return;
    }

    const double delta = value - Interpolate(frequencyHz);
    // Interpolate cached a segment of the curve that is about to change.
    m_cached = false;
    const Position next = m_points.upper_bound(frequencyHz);
    if (next == m_points.begin()) {
        if (next->first - frequencyHz > m_tolerance)
            m_points[frequencyHz] = value;
        else
            AddIfFinite(next->second, delta);
        return;
    }
    const Position prev = std::prev(next);
    if (next == m_points.end()) {
        if (frequencyHz - prev->first > m_tolerance)
            m_points[frequencyHz] = value;
        else
            AddIfFinite(prev->second, delta);
        return;
    }
    if (frequencyHz - prev->first > m_tolerance && next->first - frequencyHz > m_tolerance) {
        m_points[frequencyHz] = value;
        return;
    }
    // The nearer neighbour takes the larger share, so the curve follows the drag.
    const double h = next->first - prev->first;
    AddIfFinite(prev->second, (next->first - frequencyHz) * delta / h);
    AddIfFinite(next->second, (frequencyHz - prev->first) * delta / h);
}

void CalibrationTable::OffsetValues(double dB)
{
    m_cached = false;
    if (!std::isfinite(dB))
        return;
    for (auto& point : m_points)
        AddIfFinite(point.second, dB);
}

void CalibrationTable::RemoveAllPoints()
{
    m_cached = false;
    m_points.clear();
}

void CalibrationTable::RemoveNearestPoint(double frequencyHz, double tol)
{
    m_cached = false;
    const Position next = m_points.upper_bound(frequencyHz);
    if (next == m_points.begin()) {
        if (next->first - frequencyHz <= tol)
            m_points.erase(next);
        return;
    }
    const Position prev = std::prev(next);
    if (next == m_points.end()) {
        if (frequencyHz - prev->first <= tol)
            m_points.erase(prev);
        return;
    }
    if (frequencyHz - prev->first <= tol || next->first - frequencyHz <= tol)
        m_points.erase((prev->first + next->first) * 0.5 > frequencyHz ? prev : next);
}

void CalibrationTable::SetPoints(std::map<double, double> points)
{
    m_cached = false;
    m_points = std::move(points);
}
