// OptionTable.h - a command's options as one table, read by both the
// parser and the usage text, so the two cannot tell different stories.
//
// A row is an option's name, what value it takes, its usage line and what
// it does with the value. Adding an option is adding a row:
//
//   {"--junit", OptionValue::kRequired, "FILE", "write the results as JUnit XML",
//    [](OptionArgument& argument, ValidateOptions* options) {
//        return argument.Text(&options->junitPath);
//    }},
#ifndef VEKHOST_VEKHOST_CLI_OPTIONTABLE_H
#define VEKHOST_VEKHOST_CLI_OPTIONTABLE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/SlotTables.h"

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

template <typename Options>
struct OptionRow {
    const char* name;       // "--frames"
    OptionValue value;
    const char* valueName;  // "N" in the usage text; null for a flag
    const char* help;       // its usage line; null keeps the option out of the usage
    bool (*apply)(OptionArgument& argument, Options* options);
};

// One command: its operand and its options.
template <typename Options>
struct CommandTable {
    const char* name;         // "run"
    const char* operandName;  // "MAP"
    bool operandRequired;
    const char* summary;      // one line: what the command does
    std::string Options::*operand;
    std::vector<OptionRow<Options>> rows;
    const char* notes;  // lines after the options, or null
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_OPTIONTABLE_H
