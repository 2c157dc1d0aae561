// What every document reaches through g_sharedState: the application's default view and
// analysis sets, the generator values last accepted and the recordings read so far.
#pragma once

#include "document/AnalysisParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"

#include <list>

class CQuorvaneDoc;

struct SharedState {
    SharedState();

    CgenParams m_lastGenParams;                   // m_sampleRateKHz 0.0 until first accepted
    CviewParams* m_viewDefaults = nullptr;         // not owned
    CanalysisParams* m_analysisDefaults = nullptr; // not owned
    std::list<CQuorvaneDoc*> m_documents;          // recordings read, in order; not owned
};

extern SharedState* g_sharedState;

// The block the main frame (or the command-line tool) holds: the shared state and the
// two default sets it points at. Installs itself as g_sharedState for its lifetime and
// puts back whatever was there before.
class ApplicationState {
public:
    ApplicationState();
    ~ApplicationState();
    ApplicationState(const ApplicationState&) = delete;
    ApplicationState& operator=(const ApplicationState&) = delete;

    SharedState m_shared;
    CviewParams m_viewDefaults;
    CanalysisParams m_analysisDefaults;

private:
    SharedState* m_previous;
};
