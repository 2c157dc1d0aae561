/*
 * Defines g_sharedState and the ApplicationState that points it at its own shared block, wires in
 * its two default sets, and puts back the earlier pointer when it is destroyed.
 */
#include "document/SharedState.h"

SharedState* g_sharedState = nullptr;

SharedState::SharedState()
{
    m_lastGenParams.m_sampleRateKHz = 0.0;
}

ApplicationState::ApplicationState() : m_previous(g_sharedState)
{
    m_shared.m_viewDefaults = &m_viewDefaults;
    m_shared.m_analysisDefaults = &m_analysisDefaults;
    g_sharedState = &m_shared;
}

ApplicationState::~ApplicationState()
{
    g_sharedState = m_previous;
}
