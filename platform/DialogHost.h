// How document operations show a parameter set as a modal dialog. The desktop program
// answers with its Qt dialogs, the command line with the values given as options, and
// tests with scripted answers.
#pragma once

class CanalysisParams;
class CviewParams;
class CgenParams;
class CompareParams;

enum class DialogResult { Ok = 1, Cancel = 2 };

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // On Ok the host has stored validated values into the set; on Cancel the set is as it was.
    virtual DialogResult ShowModal(CanalysisParams& params) = 0;
    virtual DialogResult ShowModal(CviewParams& params) = 0;
    virtual DialogResult ShowModal(CgenParams& params) = 0;
    virtual DialogResult ShowModal(CompareParams& params) = 0;
};
