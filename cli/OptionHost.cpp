#include "cli/OptionHost.h"

#include "document/AnalysisParams.h"
#include "document/CompareParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"

namespace {

template <class Params>
const FieldOf<Params>* Find(const std::string& option)
{
    return FindFieldByOption<Params>(Params::Fields(), option);
}

} // namespace

std::optional<std::string> OptionHost::Parse(Arguments& args, Sets sets)
{
    m_sets = sets;
    Arguments rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word.rfind("--", 0) != 0 || word.size() < 3) {
            rest.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        const FieldOf<CanalysisParams>* analysis = sets.analysis ? Find<CanalysisParams>(name) : nullptr;
        const FieldOf<CviewParams>* view = sets.view ? Find<CviewParams>(name) : nullptr;
        const FieldOf<CgenParams>* gen = sets.gen ? Find<CgenParams>(name) : nullptr;
        if (!analysis && !view && !gen) {
            rest.push_back(word);
            continue;
        }
        const bool isSwitch = view && view->field.kind == FieldKind::Switch;
        const bool valueFollows = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
        if (isSwitch && !valueFollows) {
            m_options.emplace_back(name, "on");
        } else if (!valueFollows) {
            return word + " needs a value";
        } else {
            m_options.emplace_back(name, args[++i]);
        }
    }
    args = std::move(rest);
    // Check every value now, so a bad one is refused before any work is done.
    CanalysisParams analysis;
    CviewParams view;
    CgenParams gen;
    if (auto refusal = Apply(analysis))
        return refusal;
    if (auto refusal = Apply(view))
        return refusal;
    return Apply(gen);
}

template <class Params>
std::optional<std::string> OptionHost::ApplyTo(Params& params) const
{
    for (const auto& [name, text] : m_options) {
        const FieldOf<Params>* entry = Find<Params>(name);
        if (!entry)
            continue;
        if (auto refusal = StoreFieldText(entry->field, entry->value(params), text))
            return "--" + name + ": " + *refusal;
    }
    return std::nullopt;
}

std::optional<std::string> OptionHost::Apply(CanalysisParams& params) const
{
    return m_sets.analysis ? ApplyTo(params) : std::nullopt;
}

std::optional<std::string> OptionHost::Apply(CviewParams& params) const
{
    return m_sets.view ? ApplyTo(params) : std::nullopt;
}

std::optional<std::string> OptionHost::Apply(CgenParams& params) const
{
    return m_sets.gen ? ApplyTo(params) : std::nullopt;
}

bool OptionHost::HasViewOptions() const
{
    for (const auto& option : m_options)
        if (Find<CviewParams>(option.first))
            return true;
    return false;
}

DialogResult OptionHost::ShowModal(CanalysisParams& params)
{
    return Apply(params) ? DialogResult::Cancel : DialogResult::Ok;
}

DialogResult OptionHost::ShowModal(CviewParams& params)
{
    return Apply(params) ? DialogResult::Cancel : DialogResult::Ok;
}

DialogResult OptionHost::ShowModal(CgenParams& params)
{
    return Apply(params) ? DialogResult::Cancel : DialogResult::Ok;
}

DialogResult OptionHost::ShowModal(CompareParams&)
{
    return m_compareAnswer;
}
