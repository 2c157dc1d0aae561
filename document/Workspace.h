// What a front end keeps for the documents it opens and makes, and hands to them as an
// argument: its default view and analysis sets, the generator values last accepted and
// the recordings read so far, which a comparison offers. The main frame holds one, and so
// does each command of the command-line tool.
#pragma once

#include "document/AnalysisParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"

#include <cstddef>
#include <vector>

class CQuorvaneDoc;

// The recordings read, in the order first read, each once: reading one again (a changed
// maximum length) keeps its place. A document takes itself off when it is destroyed, and
// the list lets go of its documents when it goes first.
class RecordingList {
public:
    RecordingList() = default;
    ~RecordingList();
    RecordingList(const RecordingList&) = delete;
    RecordingList& operator=(const RecordingList&) = delete;

    // Lists `doc` at the end unless it is listed already (here, or taken off another list).
    void Add(CQuorvaneDoc& doc);
    void Remove(CQuorvaneDoc& doc);
    void Clear();

    const std::vector<CQuorvaneDoc*>& Documents() const { return m_documents; }
    bool Empty() const { return m_documents.empty(); }
    size_t Size() const { return m_documents.size(); }

private:
    std::vector<CQuorvaneDoc*> m_documents; // not owned
};

struct Workspace {
    Workspace();

    CviewParams m_viewDefaults;
    CanalysisParams m_analysisDefaults;
    CgenParams m_lastGenParams; // m_sampleRateKHz 0.0 until first accepted
    RecordingList m_recordings;
};
