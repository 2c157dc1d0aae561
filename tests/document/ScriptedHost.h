// Answers the document's dialogs in tests: each set gets an optional edit and an answer,
// and every dialog shown is counted.
#pragma once

#include "document/AnalysisParams.h"
#include "document/CompareParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"
#include "platform/DialogHost.h"

#include <functional>
#include <string>
#include <vector>

class ScriptedHost : public DialogHost {
public:
    // Each parameter dialog goes through Answer with its own Script and counter.
    DialogResult ShowModal(CanalysisParams& params) override { return Answer(params, m_analysis, m_analysisShown); }
    DialogResult ShowModal(CviewParams& params) override { return Answer(params, m_view, m_viewShown); }
    DialogResult ShowModal(CgenParams& params) override { return Answer(params, m_gen, m_genShown); }
    // The compare dialog records the recordings it was offered even when it is cancelled. It runs
    // m_comparePick only on Ok, and it answers Cancel unless a test sets m_compareAnswer.
    DialogResult ShowModal(CompareParams& params) override
    {
        ++m_compareShown;
        m_compareOffered = params.m_recordings;
        if (m_compareAnswer == DialogResult::Ok && m_comparePick)
            m_comparePick(params);
        return m_compareAnswer;
    }

    template <class Params>
    struct Script {
        // May be left empty; the dialog is then answered without changing the parameters.
        std::function<void(Params&)> edit;
        DialogResult answer = DialogResult::Ok;
    };

    Script<CanalysisParams> m_analysis;
    Script<CviewParams> m_view;
    Script<CgenParams> m_gen;
    DialogResult m_compareAnswer = DialogResult::Cancel;
    std::function<void(CompareParams&)> m_comparePick; // the user's choice of recordings
    std::vector<std::string> m_compareOffered;          // what the last compare dialog listed
    int m_analysisShown = 0;
    int m_viewShown = 0;
    int m_genShown = 0;
    int m_compareShown = 0;

private:
    // Counts the showing first, then applies the edit only on Ok, so a cancelled dialog hands back
    // the parameters as the document passed them.
    template <class Params>
    static DialogResult Answer(Params& params, const Script<Params>& script, int& shown)
    {
        ++shown;
        if (script.answer == DialogResult::Ok && script.edit)
            script.edit(params);
        return script.answer;
    }
};
