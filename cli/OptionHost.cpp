/*
 * Gives the commands their parameter options and answers the document's dialogs from them.
 * AddOptions registers one option per field of each allowed set, and while CLI11 parses, their
 * callbacks record each option's name and text, in order, in m_options. Apply later looks each
 * recorded name up in a set's field table and stores the text through that field, so a repeated
 * option's last value wins and names of other sets are skipped. The dialog overrides apply the
 * options and answer Ok, or Cancel on a refusal; the compare answer is set by the command.
 */
#include "cli/OptionHost.h"

#include "cli/Options.h"

#include "document/AnalysisParams.h"
#include "document/CompareParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"

#include <CLI/CLI.hpp>

namespace {

template <class Params>
const FieldOf<Params>* Find(const std::string& option)
{
    return FindFieldByOption<Params>(Params::Fields(), option);
}

// The view's one value that is a name rather than a number: the unit of the spectrum's levels.
constexpr const char* LEVEL_UNIT_OPTION = "level-unit";

bool IsViewOption(const std::string& option)
{
    return option == LEVEL_UNIT_OPTION || Find<CviewParams>(option);
}

} // namespace

template <class Params>
void OptionHost::AddSet(CLI::App& command)
{
    Params defaults; // what the help shows as each value's default
    for (const FieldOf<Params>& entry : Params::Fields()) {
        const std::string name = entry.field.option;
        // The callback only records the name and raw text; the text becomes a field's value when
        // Apply stores it into a set.
        AddFieldOption(command, entry.field, entry.value(defaults),
                       [this, name](const std::string& text) { m_options.emplace_back(name, text); });
    }
}

void OptionHost::AddOptions(CLI::App& command, Sets sets)
{
    m_sets = sets;
    if (sets.analysis)
        AddSet<CanalysisParams>(command);
    if (sets.view) {
        AddSet<CviewParams>(command);
        const std::string name = LEVEL_UNIT_OPTION;
        AddTextOption(command, "--" + name, "UNIT",
                      "Unit of the spectrum's levels: relative (dB below the highest point), dbfs, dbfs-hz or "
                      "calibrated (dBFS/Hz plus the view calibration curve), default relative",
                      [this, name](const std::string& text) {
                          // An unknown unit fails the line at parse time, so Apply below finds
                          // only units LevelUnitOfOption accepts.
                          if (!LevelUnitOfOption(text))
                              throw CLI::ValidationError("--" + name + ": Enter relative, dbfs, dbfs-hz or calibrated.");
                          m_options.emplace_back(name, text);
                      });
    }
    if (sets.gen)
        AddSet<CgenParams>(command);
}

template <class Params>
std::optional<std::string> OptionHost::ApplyTo(Params& params) const
{
    for (const auto& [name, text] : m_options) {
        // Names that are no field of this set, such as another set's option or level-unit, are
        // skipped, so one list serves all three sets.
        const FieldOf<Params>* entry = Find<Params>(name);
        if (!entry)
            continue;
        // Stops at the first refusal; options recorded before it have already been stored into
        // params.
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
    if (!m_sets.view)
        return std::nullopt;
    for (const auto& [name, text] : m_options)
        if (name == LEVEL_UNIT_OPTION)
            params.m_levelUnit = LevelUnitOfOption(text).value_or(params.m_levelUnit);
    return ApplyTo(params);
}

std::optional<std::string> OptionHost::Apply(CgenParams& params) const
{
    return m_sets.gen ? ApplyTo(params) : std::nullopt;
}

bool OptionHost::HasViewOptions() const
{
    // Counts level-unit as a view option too; compare uses this to decide whether to apply view
    // options again to the comparison.
    for (const auto& option : m_options)
        if (IsViewOption(option.first))
            return true;
    return false;
}

DialogResult OptionHost::ShowModal(CanalysisParams& params)
{
    // The refusal's text is dropped here: the dialog only cancels.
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
