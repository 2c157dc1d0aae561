/*
 * Builds each recording with both its view and response calibration tables made; moves and
 * destruction are memberwise, and ClearChannels drops the channels with their DC shifts, sample
 * place and range, leaving everything else.
 */
#include "recording/Recording.h"

#include "calibration/CalibrationTable.h"

Recording::Recording()
    : m_hereCalibration(std::make_unique<CalibrationTable>()),
      m_responseCalibration(std::make_unique<CalibrationTable>())
{
}

Recording::~Recording() = default;
Recording::Recording(Recording&&) noexcept = default;
Recording& Recording::operator=(Recording&&) noexcept = default;

void Recording::ClearChannels()
{
    for (auto& channel : m_channels)
        channel.reset();
    m_channelCount = 0;
    m_dcShifts = {};
    m_stored = StoredSamples();
    m_range = RangeRead();
}
