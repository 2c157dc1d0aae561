// Answers the document's dialogs in tests: each set gets an optional edit and an answer,
// and every dialog shown is counted.
#pragma once

#include "document/AnalysisParams.h"
#include "document/CompareParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"
#include "platform/DialogHost.h"

#include <functional>

class ScriptedHost : public DialogHost {
public:
    DialogResult ShowModal(CanalysisParams& params) override { return Answer(params, m_analysis, m_analysisShown); }
    DialogResult ShowModal(CviewParams& params) override { return Answer(params, m_view, m_viewShown); }
    DialogResult ShowModal(CgenParams& params) override { return Answer(params, m_gen, m_genShown); }
    DialogResult ShowModal(CompareParams&) override
    {
        ++m_compareShown;
        return m_compareAnswer;
    }

    template <class Params>
    struct Script {
        std::function<void(Params&)> edit;
        DialogResult answer = DialogResult::Ok;
    };

    Script<CanalysisParams> m_analysis;
    Script<CviewParams> m_view;
    Script<CgenParams> m_gen;
    DialogResult m_compareAnswer = DialogResult::Cancel;
    int m_analysisShown = 0;
    int m_viewShown = 0;
    int m_genShown = 0;
    int m_compareShown = 0;

private:
    template <class Params>
    static DialogResult Answer(Params& params, const Script<Params>& script, int& shown)
    {
        ++shown;
        if (script.answer == DialogResult::Ok && script.edit)
            script.edit(params);
        return script.answer;
    }
};
