// Command-line parsing and the usage text, both read from each command's
// table of options.
#include "vekhost/cli/CommandLine.h"
#include "vekhost/cli/ExitStatus.h"

#include <climits>
#include <cstdint>

#include "common/QuotedExcerpt.h"
#include "vekQModule.h"
#include "vekVersion.h"

namespace vekHost {

// Turns the argument list into a CommandLineResult and builds the help texts, both driven by one
// option table per command. ParseCommandLine picks the command from the first argument,
// ParseCommand walks the rest and lets the matching table row write into the options struct, and a
// run then has its text lengths checked. The usage functions walk the same rows, so a row added to
// a table is parsed and shown together. Nothing is printed here: errors and help requests travel
// back in the result, and the caller asks for UsageText or HelpHint.
const CommandTable<RunOptions>& RunCommandTable() {
    using O = RunOptions;
    // Built on the first call and kept for the rest of the program, so the row pointers FindRow
    // hands out stay valid. The true makes the operand mandatory, which ParseCommand checks once
    // all arguments are read.
    static const CommandTable<RunOptions> table{
        "run",
        "MAP",
        true,
        "run a plug-in's class on the entities of a map",
        &O::mapPath,
        {
            TextRow("--plugin", "PATH", &O::pluginPath, "the plug-in binary")
                .DefaultIs("cusOmni2 beside vekhost")
                .Then(";\na bare NAME is looked for beside vekhost, also as\n"
                      "libNAME.so or NAME.dll; ./NAME or a path is that file"),
            TextRow("--class", "NAME", &O::className, "the entity class it gets, any letter case"),
            TextRow("--module", "TEXT", &O::moduleText, "the module text")
                .Marks(&O::hasModule)
                .DefaultIs("the --params file's or empty"),
            TextRow("--autosave", "PATH", &O::autosavePath, "the module's file")
                .Marks(&O::hasAutosave)
                .DefaultIs("<class>.txt here"),
            TextRow("--params", "FILE", &O::paramsPath, "parameter values in the autosave format"),
            ListRow("--set", "NAME=VALUE", &O::setOptions,
                    "one parameter value, after --params; may repeat"),
            NumberRow("--frames", &O::frames, 0, kMaxFrames, "draw events for every entity")
                .ShowsRange(),
            OptionalTextRow("--save", "FILE", &O::savePath, "save the parameters at the end")
                .Marks(&O::save)
                .DefaultIs("the module's file"),
            FlagRow("--backup", &O::backup, "back the module's file up at the end"),
            FlagRow("--json", &O::json, "the report as JSON"),
            FlagRow("--verbose", &O::verbose, "name every class of a map without the class's"),
            TextRow("--svg", "FILE", &O::svgPath, "a top-down plan of the map"),
            TextRow("--html", "FILE", &O::htmlPath,
                    "a page to explore the run in a browser: the plan, each\n"
                    "entity's keys and requests, layers and a search"),
            AbiRow("--abi", &O::abi, "the plug-in's slot layout").DefaultIs("read from the binary"),
            NumberRow("--max-input-mib", &O::maxInputMiB, 1, kMaxInputLimitMiB,
                      "the largest map or parameter file, in MiB"),
            NumberRow("--max-entities", &O::maxEntities, 1, INT32_MAX,
                      "the most entities a map may hold"),
            FlagRow("--no-watch", &O::noWatch,
                    "leave the plug-in's heap, file and clock calls unwatched"),
            NumberRow("--timeout-ms", &O::timeoutMs, 1, INT32_MAX,
                      "the most one call into the plug-in may take; a call\n"
                      "that takes longer ends the run with exit status 2")
                .DefaultIs("no limit"),
        },
        "the class name and module text hold at most 63 characters, the autosave\n"
        "and save paths at most 255; map, parameter and autosave files must be\n"
        "regular files\n",
    };
    return table;
}

// The operand is optional here: without one, pluginPath stays empty. Rows whose help is nullptr
// parse like the others, but OptionsUsage and ShownNames pass over them, so they appear neither in
// the usage nor as a spelling suggestion.
const CommandTable<ValidateOptions>& ValidateCommandTable() {
    using O = ValidateOptions;
    static const CommandTable<ValidateOptions> table{
        "validate",
        "PLUGIN",
        false,
        "check a custom-class plug-in against the SDK",
        &O::pluginPath,
        {
            SeedRow("--seed", &O::seed, "seed of the randomized checks"),
            NumberRow("--rounds", &O::rounds, 1, INT32_MAX,
                      "repeat the randomized checks, new seeds each"),
            NumberRow("--timeout-ms", &O::timeoutMs, 1, INT32_MAX, "time limit of each check"),
            NumberRow("--memory-limit-mib", &O::memoryLimitMiB, 0, 1 << 22,
                      "address space of each check's process, in MiB; 0: no limit"),
            FlagRow("--in-process", &O::inProcess,
                    "run the checks in this process, not in children"),
            FlagRow("--json", &O::json, "the results as JSON"),
            AbiRow("--abi", &O::abi, "the plug-in's slot layout").DefaultIs("read from the binary"),
            TextRow("--junit", "FILE", &O::junitPath,
                    "the results also as JUnit XML, for CI systems"),
            FlagRow("--verbose", &O::verbose,
                    "say what each passing check verified, and what each\n"
                    "check's process wrote"),
            FlagRow("--list", &O::list, "list the checks and what each verifies, run nothing"),
            ListRow("--include", "GLOB", &O::includes,
                    "run only the checks whose names match, * any run of\n"
                    "characters, ? any one; may repeat, or a comma list"),
            ListRow("--exclude", "GLOB", &O::excludes,
                    "leave out the checks whose names match; may repeat,\n"
                    "or a comma list"),
            TextRow("--keep", "DIR", &O::keepFolder,
                    "keep the scratch files of each check that did not\n"
                    "pass, in DIR/<check>/"),
            FlagRow("--no-watch", &O::noWatch,
                    "leave the plug-in's heap, file and clock calls unwatched"),
            FlagRow("--ship", &O::ship,
                    "also check the DLL is one to ship: 32-bit, plain factory,\n"
                    "allowed imports only, a Release build"),
            // What a child started by Windows runs, and the scratch folder
            // its parent made: not for people.
            TextRow("--run-check", "NAME", &O::runCheck, nullptr),
            TextRow("--scratch", "FOLDER", &O::scratchFolder, nullptr),
            FlagRow("--token-on-input", &O::tokenOnInput, nullptr),
        },
        nullptr,
    };
    return table;
}

namespace {

// A lone "-" does not count as an option, so it can be an operand or the value of an
// optional-value option. Anything longer that starts with '-' does count, "-5" included.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }
// Exact match only: ParseCommand splits off "=..." first and refuses to treat "--help=x" as help,
// so that ends as an unknown option.
bool IsHelp(const std::string& name) { return name == "--help" || name == "-h"; }

// " (did you mean --frames?)", or empty when no name is near.
std::string DidYouMean(const std::string& typed, const std::vector<std::string>& names) {
    const std::string nearest = NearestName(typed, names);
    return nearest.empty() ? std::string() : " (did you mean " + nearest + "?)";
}

// Exact, case-sensitive search; a shortened name such as "--frame" finds nothing. The pointer
// refers into the table's own rows.
template <typename Options>
const OptionRow<Options>* FindRow(const CommandTable<Options>& table, const std::string& name) {
    for (const OptionRow<Options>& row : table.rows)
        if (name == row.name) return &row;
    return nullptr;
}

// The names a mistyped option may have meant: those the usage shows.
template <typename Options>
std::vector<std::string> ShownNames(const CommandTable<Options>& table) {
    std::vector<std::string> names;
    for (const OptionRow<Options>& row : table.rows)
        if (row.help != nullptr) names.push_back(row.name);
    // --help has no row, because ParseCommand handles it before looking in the table, so it is
    // added by hand.
    names.push_back("--help");
    return names;
}

// The arguments after the command's name, read into *options by its table.
// Stops at the first error, or at --help, which sets *help. After "--"
// every argument is an operand, even one that starts with '-'.
template <typename Options>
bool ParseCommand(const CommandTable<Options>& table, const std::vector<std::string>& arguments,
                  Options* options, bool* help, std::string* error) {
    bool hasOperand = false;
    bool optionsEnded = false;
    const std::string command = table.name;
    // Index 0 is the command's name. next moves on as soon as an argument is read, so inside the
    // body it already points at the following one, which an option may consume as its value.
    for (std::size_t next = 1; next < arguments.size();) {
        const std::string& argument = arguments[next++];
        // Only the first "--" is a marker. A second one finds optionsEnded set and is taken as the
        // operand.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !IsOption(argument)) {
            // A second operand is refused instead of silently replacing the first.
            if (hasOperand) {
                *error = command + ": one " + table.operandName +
                         " only, found another: " + Excerpt(argument);
                return false;
            }
            options->*table.operand = argument;
            hasOperand = true;
            continue;
        }
        // Splits at the first '=', so "--set=NAME=VALUE" gives the name "--set" and the value
        // "NAME=VALUE". Without '=', equals is npos and substr returns the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool hasInlineValue = equals != std::string::npos;
        // Returning here skips the missing-operand check below, so "run --help" succeeds without a
        // MAP. Arguments are read left to right: an error before --help is reported instead, and
        // in "--plugin --help" the word is the plug-in's path.
        if (IsHelp(name) && !hasInlineValue) {
            *help = true;
            return true;
        }
        const OptionRow<Options>* row = FindRow(table, name);
        if (row == nullptr) {
            *error =
                command + ": unknown option " + Excerpt(name) + DidYouMean(name, ShownNames(table));
            return false;
        }
        // Kept apart from the text itself, because "--name=" gives a value that is empty yet
        // present; a required value is then not fetched from the next argument.
        bool hasValue = hasInlineValue;
        std::string value = hasInlineValue ? argument.substr(equals + 1) : std::string();
        switch (row->value) {
        // Even an empty inline value, as in "--json=", is an error for a flag.
        case OptionValue::kNone:
            if (hasInlineValue) {
                *error = Excerpt(name) + " takes no value";
                return false;
            }
            break;
        // The next argument is taken whatever it starts with, so "--module -x" stores "-x" and a
        // following "--" would be a value too.
        case OptionValue::kRequired:
            if (!hasValue) {
                if (next >= arguments.size()) {
                    *error = Excerpt(name) + " needs a value";
                    return false;
                }
                value = arguments[next++];
                hasValue = true;
            }
            break;
        // The next argument is a value only if it does not look like an option: "--save --json"
        // leaves --save bare, while "--save out.txt" takes the file. An operand placed right after
        // a bare --save is therefore read as its value.
        case OptionValue::kOptional:
            if (!hasValue && next < arguments.size() && !IsOption(arguments[next])) {
                value = arguments[next++];
                hasValue = true;
            }
            break;
        }
        // The row gets hasValue as well, so it can tell a bare option from an empty text. On
        // failure the message is read back from given.
        OptionArgument given(name, hasValue, value);
        if (!row->Apply(given, options)) {
            *error = given.Error();
            return false;
        }
    }
    // Checked after the loop, so a mistake in an option is reported before a missing operand.
    if (table.operandRequired && !hasOperand) {
        *error = command + ": expected a " + table.operandName + " file";
        return false;
    }
    return true;
}

// Setup copies these texts into fixed fields of the class object and would
// cut a longer one: refused whole instead, before anything runs.
constexpr std::size_t kClassNameField = VEK_NAME_SIZE;
constexpr std::size_t kModuleField = VEK_MODULE_SIZE;
constexpr std::size_t kFileField = VEK_FILE_SIZE;
// The numbers 63 and 255 are written out in the run table's notes; if a field size changes, the
// build stops here until those words are brought in line.
static_assert(kClassNameField == 64 && kModuleField == 64 && kFileField == 256,
              "the usage text states the limits");

// Strictly less, which leaves one place for the terminating null: with a field of 64, 63
// characters pass and 64 are refused with "at most 63". The size counts bytes, so a letter encoded
// in several bytes uses several places.
bool FitsField(const std::string& text, std::size_t field, const char* what, std::string* error) {
    if (text.size() < field) return true;
    *error = std::string(what) + " is " + std::to_string(text.size()) +
             " characters long; the class object holds at most " + std::to_string(field - 1);
    return false;
}

// Stops at the first text that is too long, so *error holds one message. An autosave path that was
// not given needs no check: it is the class name plus ".txt", at most 63 + 4 = 67 characters. An
// unused savePath is empty and passes.
bool CheckFieldLengths(const RunOptions& run, std::string* error) {
    return FitsField(run.className, kClassNameField, "--class", error) &&
           (!run.hasModule || FitsField(run.moduleText, kModuleField, "--module", error)) &&
           (!run.hasAutosave || FitsField(run.autosavePath, kFileField, "--autosave", error)) &&
           FitsField(run.savePath, kFileField, "--save", error);
}

constexpr std::size_t kHelpColumn = 22;
constexpr std::size_t kUsageWidth = 80;

// "  --frames N          draw events ...": the left column 20 wide; a
// longer left side, and every further line of the help, start a line of
// their own under the help column.
void AppendUsageLine(const std::string& left, const std::string& help, std::string* out) {
    std::string line = "  " + left;
    const std::string indent(kHelpColumn, ' ');
    // The + 1 demands at least one space before the help. A left side of 19 characters makes a
    // line of 21 and still fits; one of 20 gets a line to itself.
    if (line.size() + 1 > kHelpColumn) {
        *out += line + '\n';
        line = indent;
    } else {
        line.append(kHelpColumn - line.size(), ' ');
    }
    for (const char at : help) {
        // The line break is appended with the rest, so a finished line goes out whole and the next
        // starts at the indent. The last line is written after the loop, so help needs no closing
        // break.
        line += at;
        if (at == '\n') {
            *out += line;
            line = indent;
        }
    }
    *out += line + '\n';
}

// Brackets mark an optional operand: "vekhost run MAP [options]" but "vekhost validate [PLUGIN]
// [options]".
template <typename Options>
std::string Synopsis(const CommandTable<Options>& table) {
    const std::string operand = table.operandRequired ? std::string(table.operandName)
                                                      : "[" + std::string(table.operandName) + "]";
    return "vekhost " + std::string(table.name) + " " + operand + " [options]";
}

// A row's usage line: its words, its range where it shows it, and its
// default, which starts a line of its own where it would not fit.
template <typename Options>
std::string RowHelp(const OptionRow<Options>& row) {
    // row.help must not be null here; OptionsUsage skips such rows before calling.
    std::string help = row.help;
    const std::string range = row.Range();
    if (!range.empty()) help += ", " + range;
    const std::string fallback = row.DefaultText();
    if (!fallback.empty()) {
        const std::string clause = "(default: " + fallback + ")";
        const std::size_t lineBreak = help.rfind('\n');
        // Only the text after the last break shares a line with the default, so only that is
        // measured.
        const std::size_t lastLine =
            lineBreak == std::string::npos ? help.size() : help.size() - lineBreak - 1;
        // The 1 is the joining space. A last line of 18 and a clause of 34 give 22 + 18 + 1 + 34 =
        // 75, which stays on the line; a sum of 80 still stays, 81 breaks.
        help += kHelpColumn + lastLine + 1 + clause.size() > kUsageWidth ? '\n' : ' ';
        help += clause;
    }
    // Follows the default and is not part of the width sum, so a long helpAfter has to bring its
    // own breaks, as --plugin's does.
    if (row.helpAfter != nullptr) help += row.helpAfter;
    return help;
}

template <typename Options>
std::string OptionsUsage(const CommandTable<Options>& table) {
    std::string out = std::string(table.name) + " options:\n";
    for (const OptionRow<Options>& row : table.rows) {
        if (row.help == nullptr) continue;
        std::string left = row.name;
        if (row.value == OptionValue::kRequired) left += " " + row.valueName;
        // The form "--save[=FILE]" tells an optional value from a required one, which is shown
        // after a space.
        if (row.value == OptionValue::kOptional) left += "[=" + row.valueName + "]";
        AppendUsageLine(left, RowHelp(row), &out);
    }
    AppendUsageLine("-h, --help", "this text", &out);
    if (table.notes != nullptr) {
        // Indents each line of the notes by two spaces. The break is stepped over before the loop
        // tests for the end, so notes that end in '\n' add no blank line.
        for (const char* at = table.notes; *at != '\0';) {
            out += "  ";
            for (; *at != '\0' && *at != '\n'; ++at) out += *at;
            if (*at == '\n') ++at;
            out += '\n';
        }
    }
    return out;
}

std::string ExitStatusUsage() {
    std::string out = "exit status:\n";
    for (const ExitStatusRow& row : kExitStatusTable) {
        AppendUsageLine(std::to_string(static_cast<int>(row.status)), row.meaning, &out);
    }
    return out;
}

// Each part ends in its own line break, so the extra "\n" between them makes a blank line.
template <typename Options>
std::string CommandUsage(const CommandTable<Options>& table) {
    std::string out = "usage: " + Synopsis(table) + "\n";
    out += "  " + std::string(table.summary) + "\n";
    return out + "\n" + OptionsUsage(table) + "\n" + ExitStatusUsage();
}

std::string WholeUsage() {
    std::string out = "usage:\n";
    // A synopsis is wider than the left column, so AppendUsageLine puts the summary on the line
    // below it.
    AppendUsageLine(Synopsis(RunCommandTable()), RunCommandTable().summary, &out);
    AppendUsageLine(Synopsis(ValidateCommandTable()), ValidateCommandTable().summary, &out);
    AppendUsageLine("vekhost COMMAND --help", "the options of one command", &out);
    AppendUsageLine("vekhost --version", "the version", &out);
    AppendUsageLine("vekhost --help", "this text", &out);
    return out + "\n" + OptionsUsage(RunCommandTable()) + "\n" +
           OptionsUsage(ValidateCommandTable()) + "\n" + ExitStatusUsage();
}

// Null for the topics that are not commands with a table; HelpHint relies on that to leave the
// name out.
const char* CommandName(Command topic) {
    switch (topic) {
    case Command::kRun: return RunCommandTable().name;
    case Command::kValidate: return ValidateCommandTable().name;
    case Command::kHelp:
    case Command::kVersion: break;
    }
    return nullptr;
}

}  // namespace

std::string UsageText(Command topic) {
    switch (topic) {
    case Command::kRun: return CommandUsage(RunCommandTable());
    case Command::kValidate: return CommandUsage(ValidateCommandTable());
    case Command::kHelp:
    case Command::kVersion: break;
    }
    return WholeUsage();
}

// Gives "try 'vekhost --help'" when the topic has no command name.
std::string HelpHint(Command topic) {
    const char* command = CommandName(topic);
    return std::string("try 'vekhost ") + (command != nullptr ? std::string(command) + " " : "") +
           "--help'";
}

// Joined at compile time, so the macro must be a string literal. The pointer stays valid for the
// whole program and is not to be freed.
const char* VersionText() { return "vekhost " VEK_SDK_VERSION_STRING; }

CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineResult result;
    // ok starts out false and errorTopic as kHelp, so this early return already points the user to
    // the program's own help.
    if (arguments.empty()) {
        result.error = "expected a command: run or validate";
        return result;
    }
    const std::string& command = arguments[0];
    bool help = false;
    // Arguments after a help or version command are not read: "help run" gives the whole usage.
    if (IsHelp(command) || command == "help") {
        result.line.command = Command::kHelp;
        result.ok = true;
    } else if (command == "--version") {
        result.line.command = Command::kVersion;
        result.ok = true;
    } else if (command == RunCommandTable().name) {
        result.line.command = Command::kRun;
        result.ok =
            ParseCommand(RunCommandTable(), arguments, &result.line.run, &help, &result.error);
        // Skipped for help, so "--help" after an overlong --class still shows the usage.
        if (result.ok && !help) result.ok = CheckFieldLengths(result.line.run, &result.error);
    } else if (command == ValidateCommandTable().name) {
        result.line.command = Command::kValidate;
        result.ok = ParseCommand(ValidateCommandTable(), arguments, &result.line.validate, &help,
                                 &result.error);
    } else {
        // Returns before errorTopic is set, since no command was recognized whose help could be
        // offered.
        result.error = "unknown command " + Excerpt(command) +
                       DidYouMean(command, {RunCommandTable().name, ValidateCommandTable().name,
                                            "help", "--help", "--version"});
        return result;
    }
    if (!result.ok) result.errorTopic = result.line.command;
    // helpTopic must take the command before it is overwritten: "run --help" ends as command kHelp
    // with topic kRun. For a plain "--help" the local help stays false and the topic keeps its
    // default, the whole usage.
    if (result.ok && help) {
        result.line.helpTopic = result.line.command;
        result.line.command = Command::kHelp;
    }
    return result;
}

}  // namespace vekHost
