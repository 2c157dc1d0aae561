// The command line's answer to the document's dialogs: "--name value" options set the
// values of a parameter set by their option names, checked with the dialogs' own ranges
// and messages while the line is parsed, and the dialog is then "accepted".
#pragma once

#include "platform/DialogHost.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class CanalysisParams;
class CviewParams;
class CgenParams;
namespace CLI {
class App;
}

class OptionHost : public DialogHost {
public:
    // Which sets the options may name; an option no allowed set knows is an error.
    struct Sets {
        bool analysis = false;
        bool view = false;
        bool gen = false;
    };

    // Adds an option for every value of the allowed sets to the command; what the line
    // gives them is kept here for Apply and the dialogs. The host must outlive the parse.
    void AddOptions(CLI::App& command, Sets sets);

    // Applies the options to a set; returns the first refusal ("--ce: Enter an integer
    // between 2 and 16.").
    std::optional<std::string> Apply(CanalysisParams& params) const;
    std::optional<std::string> Apply(CviewParams& params) const;
    std::optional<std::string> Apply(CgenParams& params) const;
    bool HasViewOptions() const;

    DialogResult ShowModal(CanalysisParams& params) override;
    DialogResult ShowModal(CviewParams& params) override;
    DialogResult ShowModal(CgenParams& params) override;
    DialogResult ShowModal(CompareParams& params) override;

    // What "Compare Spectra" answers: Ok to compare, Cancel to generate.
    DialogResult m_compareAnswer = DialogResult::Cancel;

private:
    template <class Params>
    void AddSet(CLI::App& command);
    template <class Params>
    std::optional<std::string> ApplyTo(Params& params) const;

    std::vector<std::pair<std::string, std::string>> m_options; // option name, text
    Sets m_sets;
};
