// OptionTable.h - a command's options as one table, read by both the
// parser and the usage text, so the two cannot tell different stories.
//
// A row is an option's name, what value it takes, its usage line and the
// field of the options it stores into. Adding an option is adding a row,
// made by the maker of its kind:
//
//   TextRow("--junit", "FILE", &ValidateOptions::junitPath, "write the results as JUnit XML")
//
// The usage line ends in what the row knows: a number's range where the row
// shows it, and "(default: ...)" read from a default-made Options through
// the row's field, or the words a row gives for a default that is not a
// value ("read from the binary").
#ifndef VEKHOST_VEKHOST_CLI_OPTIONTABLE_H
#define VEKHOST_VEKHOST_CLI_OPTIONTABLE_H

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "binary/SlotTables.h"

namespace vekHost {

enum class OptionValue {
    kNone,      // a flag: "--json"; "--json=x" is refused
    kRequired,  // "--svg FILE" or "--svg=FILE"
    kOptional,  // "--save=FILE", or "--save FILE" when FILE does not start with '-'
};

// What one option was given, and the conversions the rows share. Each
// conversion stores into its target only when the value is good; otherwise
// it leaves the reason in Error() and returns false.
class OptionArgument {
public:
    OptionArgument(std::string name, bool hasValue, std::string value)
        : name_(std::move(name)), hasValue_(hasValue), value_(std::move(value)) {}

    const std::string& Name() const { return name_; }
    bool HasValue() const { return hasValue_; }
    const std::string& Value() const { return value_; }
    const std::string& Error() const { return error_; }

    bool Text(std::string* target);
    bool Append(std::vector<std::string>* target);
    bool Flag(bool* target);
    // A whole number from smallest to largest.
    bool Count(int32_t smallest, int32_t largest, int32_t* target);
    bool Seed(uint64_t* target);
    bool Abi(std::optional<vekDriver::PluginAbi>* target);

    bool Fail(const std::string& reason);

private:
    std::string name_;
    bool hasValue_;
    std::string value_;
    std::string error_;
};

// "msvc|gnu": the layouts --abi takes, as the usage names its value.
std::string AbiChoices();
// "0 to 1000000", or "at least 1" when largest is INT32_MAX.
std::string RangeText(int32_t smallest, int32_t largest);
// The one candidate a mistyped name most likely meant, or empty: one within
// two edits (a letter added, dropped, changed or two swapped; A-Z and a-z
// alike) and fewer than half the candidate's letters, or the only one the
// typed name begins. A tie is no suggestion.
std::string NearestName(const std::string& typed, const std::vector<std::string>& candidates);

template <typename Options>
struct OptionRow {
    // The fields a row can store into; the kind of field picks the conversion.
    using Target = std::variant<bool Options::*, int32_t Options::*, uint64_t Options::*,
                                std::string Options::*, std::vector<std::string> Options::*,
                                std::optional<vekDriver::PluginAbi> Options::*>;

    const char* name;  // "--frames"
    OptionValue value;
    std::string valueName;  // "N" in the usage text; empty for a flag
    const char* help;       // its usage line; null keeps the option out of the usage
    Target target;
    bool Options::*given = nullptr;  // also set when the option is given: --module, --save
    int32_t smallest = 0;            // a whole number's bounds
    int32_t largest = 0;
    bool rangeInUsage = false;           // the usage says the bounds
    const char* defaultWords = nullptr;  // the default in words, for one that is not a value
    const char* helpAfter = nullptr;     // what the usage line says after the default

    // Chained onto a maker: "FlagRow(...).Marks(&RunOptions::save)".
    OptionRow Marks(bool Options::*flag) && {
        given = flag;
        return std::move(*this);
    }
    OptionRow DefaultIs(const char* words) && {
        defaultWords = words;
        return std::move(*this);
    }
    OptionRow ShowsRange() && {
        rangeInUsage = true;
        return std::move(*this);
    }
    OptionRow Then(const char* text) && {
        helpAfter = text;
        return std::move(*this);
    }

    bool Apply(OptionArgument& argument, Options* options) const {
        const bool stored =
            std::visit([&](auto field) { return Store(argument, &(options->*field)); }, target);
        if (stored && given != nullptr) options->*given = true;
        return stored;
    }

    // The default as the usage shows it; empty for none (a flag, an empty text).
    std::string DefaultText() const {
        if (defaultWords != nullptr) return defaultWords;
        const Options defaults{};
        return std::visit([&](auto field) { return ValueText(defaults.*field); }, target);
    }

    std::string Range() const {
        return rangeInUsage ? RangeText(smallest, largest) : std::string();
    }

private:
    bool Store(OptionArgument& argument, bool* field) const { return argument.Flag(field); }
    bool Store(OptionArgument& argument, int32_t* field) const {
        return argument.Count(smallest, largest, field);
    }
    bool Store(OptionArgument& argument, uint64_t* field) const { return argument.Seed(field); }
    bool Store(OptionArgument& argument, std::string* field) const { return argument.Text(field); }
    bool Store(OptionArgument& argument, std::vector<std::string>* field) const {
        return argument.Append(field);
    }
    bool Store(OptionArgument& argument, std::optional<vekDriver::PluginAbi>* field) const {
        return argument.Abi(field);
    }

    static std::string ValueText(bool) { return std::string(); }
    static std::string ValueText(int32_t number) { return std::to_string(number); }
    static std::string ValueText(uint64_t number) { return std::to_string(number); }
    static std::string ValueText(const std::string& text) { return text; }
    static std::string ValueText(const std::vector<std::string>&) { return std::string(); }
    static std::string ValueText(const std::optional<vekDriver::PluginAbi>& abi) {
        return abi ? vekDriver::AbiName(*abi) : std::string();
    }
};

// The makers, one a kind of field.

template <typename Options>
OptionRow<Options> FlagRow(const char* name, bool Options::*field, const char* help) {
    return {name, OptionValue::kNone, "", help, field};
}

template <typename Options>
OptionRow<Options> TextRow(const char* name, const char* valueName, std::string Options::*field,
                           const char* help) {
    return {name, OptionValue::kRequired, valueName, help, field};
}

// "--save" alone, "--save=FILE" or "--save FILE": the text empty when bare.
template <typename Options>
OptionRow<Options> OptionalTextRow(const char* name, const char* valueName,
                                   std::string Options::*field, const char* help) {
    return {name, OptionValue::kOptional, valueName, help, field};
}

// Each time given, one more text.
template <typename Options>
OptionRow<Options> ListRow(const char* name, const char* valueName,
                           std::vector<std::string> Options::*field, const char* help) {
    return {name, OptionValue::kRequired, valueName, help, field};
}

template <typename Options>
OptionRow<Options> NumberRow(const char* name, int32_t Options::*field, int32_t smallest,
                             int32_t largest, const char* help) {
    OptionRow<Options> row{name, OptionValue::kRequired, "N", help, field};
    row.smallest = smallest;
    row.largest = largest;
    return row;
}

// Any whole number a uint64_t holds.
template <typename Options>
OptionRow<Options> SeedRow(const char* name, uint64_t Options::*field, const char* help) {
    return {name, OptionValue::kRequired, "N", help, field};
}

// One of the slot layouts, by its name.
template <typename Options>
OptionRow<Options> AbiRow(const char* name, std::optional<vekDriver::PluginAbi> Options::*field,
                          const char* help) {
    return {name, OptionValue::kRequired, AbiChoices(), help, field};
}

// One command: its operand and its options.
template <typename Options>
struct CommandTable {
    const char* name;         // "run"
    const char* operandName;  // "MAP"
    bool operandRequired;
    const char* summary;  // one line: what the command does
    std::string Options::*operand;
    std::vector<OptionRow<Options>> rows;
    const char* notes;  // lines after the options, or null
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_OPTIONTABLE_H
