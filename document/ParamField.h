// One value of a parameter set as its dialog, the command line and tests see it: control
// number, label, unit, option name, kind and accepted range, and the one check that all of them
// share ("Enter a number between 0.1 and 400." and the platform's other messages).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class FieldKind { Number, Integer, Switch };

// Where a field's value lives inside one parameter set; exactly one pointer is set.
struct FieldValue {
    double* number = nullptr;
    int32_t* integer = nullptr;
    bool* flag = nullptr;
};

struct ParamField {
    int control;        // control number in the dialog
    const char* label;  // the dialog's label, byte for byte
    const char* unit;   // "Hz", "kHz", "dB", "ppm", ...; "" for switches and plain numbers
    const char* option; // command-line option name, without the leading "--"
    FieldKind kind;
    bool ranged;        // false: any number is accepted
    double min;
    double max;
};

// A parameter set's fields in dialog order, each with the accessor of its value.
template <class Params>
struct FieldOf {
    ParamField field;
    FieldValue (*value)(Params&);
};

// A finite number written as the whole text, spaces around it aside.
std::optional<double> ParseNumber(std::string_view text);

// Parses the text of an edit control for `field`. On success stores the parsed value in
// *parsed and returns nothing; otherwise returns the message the platform shows:
// "Enter a number." / "Enter an integer." for text that does not parse (or is not
// finite), "Enter a number between %1 and %2." / "Enter an integer between %1 and %2."
// with the bounds filled in for a value out of range. Switches accept 0/1, true/false,
// on/off, yes/no.
std::optional<std::string> CheckFieldText(const ParamField& field, std::string_view text, double* parsed);

// Checks and stores `text` into the value; returns the refusal message, if any.
std::optional<std::string> StoreFieldText(const ParamField& field, FieldValue value, std::string_view text);

// The text an edit control shows for the value (doubles with 15 significant digits).
std::string FieldText(const ParamField& field, FieldValue value);

// The range message for a field, also used by dialogs that check on their own.
std::string RangeMessage(const ParamField& field);

// Finds a field by its option name; null when the set has no such option.
template <class Params>
const FieldOf<Params>* FindFieldByOption(std::span<const FieldOf<Params>> fields, std::string_view option)
{
    for (const auto& entry : fields)
        if (option == entry.field.option)
            return &entry;
    return nullptr;
}
