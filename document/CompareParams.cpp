/*
 * Sets and checks the compare dialog's two picks against the list of recordings offered.
 */
#include "document/CompareParams.h"

void CompareParams::Offer(std::vector<std::string> recordings)
{
    m_recordings = std::move(recordings);
    const int count = static_cast<int>(m_recordings.size());
    // With 2 recordings the picks start as 0 and 1; with 1, as 0 and -1; with 3 or more, both are
    // -1 until the dialog chooses.
    m_first = count <= 2 ? 0 : -1;
    m_second = count == 2 ? 1 : -1;
}

bool CompareParams::PicksAreValid() const
{
    const int count = static_cast<int>(m_recordings.size());
    const bool firstValid = m_first >= 0 && m_first < count;
    // Leaving out the second pick is allowed, but a second pick equal to the first is not.
    const bool secondValid = m_second == -1 || (m_second >= 0 && m_second < count && m_second != m_first);
    return firstValid && secondValid;
}
