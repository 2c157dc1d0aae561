#include "cli/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <utility>

namespace {

// Bounds as the dialogs' range messages print them.
std::string Bound(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// An option that may be given without its value, so that a missing value reaches `take`
// as empty text instead of as CLI11's type-named complaint.
CLI::Option* AddOptionalValue(CLI::App& command, const std::string& name, const std::string& description, TakeText take)
{
    CLI::Option* option = command.add_option_function<std::string>(name, std::move(take), description);
    option->expected(0, 1);
    // A value given twice: the later one counts, as when a dialog is edited twice.
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    return option;
}

} // namespace

std::string FieldHelp(const ParamField& field, FieldValue defaults)
{
    std::string help = field.label;
    if (*field.unit)
        help += std::string(" (") + field.unit + ")";
    if (field.kind == FieldKind::Switch)
        return help + ", on or off (alone: on), default " + (*defaults.flag ? "on" : "off");
    if (field.ranged)
        help += ", " + Bound(field.min) + " to " + Bound(field.max);
    else
        help += field.kind == FieldKind::Integer ? ", any integer" : ", any number";
    return help + ", default " + FieldText(field, defaults);
}

CLI::Option* AddFieldOption(CLI::App& command, const ParamField& field, FieldValue defaults, TakeText take)
{
    const std::string name = std::string("--") + field.option;
    const bool isSwitch = field.kind == FieldKind::Switch;
    CLI::Option* option =
        AddOptionalValue(command, name, FieldHelp(field, defaults), [name, isSwitch, take](const std::string& text) {
            if (!text.empty())
                take(text);
            else if (isSwitch)
                take("on");
            else
                throw CLI::ValidationError(name + " needs a value");
        });
    // CLI11 runs the check on each value as it parses and refuses the line with
    // "--name: <message>", the dialogs' message after the option's name.
    option->check(CLI::Validator(
        [field](std::string& text) { return CheckFieldText(field, text, nullptr).value_or(std::string()); }, ""));
    if (isSwitch)
        option->option_text("[on|off]");
    else
        option->type_name(field.kind == FieldKind::Integer ? "INTEGER" : "NUMBER");
    return option;
}

CLI::Option* AddTextOption(CLI::App& command, const std::string& name, const std::string& valueName,
                           const std::string& description, TakeText take)
{
    CLI::Option* option = AddOptionalValue(command, name, description, [name, take](const std::string& text) {
        if (text.empty())
            throw CLI::ValidationError(name + " needs a value");
        take(text);
    });
    option->type_name(valueName);
    return option;
}
