// The options of quorvane-cli as CLI11 sees them. Each takes "--name value" or
// "--name=value"; a missing value is refused with "--name needs a value", the same way for
// every option, because CLI11's own wording names types the user never sees.
#pragma once

#include "document/ParamField.h"

#include <functional>
#include <string>

namespace CLI {
class App;
class Option;
} // namespace CLI

using TakeText = std::function<void(const std::string&)>;

// "--<field.option>" for one value of a parameter set, checked with the dialogs' own
// messages ("--ce: Enter an integer between 2 and 16."). A switch given alone means on.
// `defaults` holds the value shown as the default in the help; `take` receives the
// accepted text.
CLI::Option* AddFieldOption(CLI::App& command, const ParamField& field, FieldValue defaults, TakeText take);

// "--<name> VALUE" for a plain value (a file, a folder); `take` may throw
// CLI::ValidationError to refuse it.
CLI::Option* AddTextOption(CLI::App& command, const std::string& name, const std::string& valueName,
                           const std::string& description, TakeText take);

// The help line of a field: label, unit, accepted range and default.
std::string FieldHelp(const ParamField& field, FieldValue defaults);
