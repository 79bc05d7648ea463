// Command-line parsing and the usage text, both read from each command's
// table of options.
#include "vekhost/cli/CommandLine.h"
#include "vekhost/cli/ExitStatus.h"

#include <climits>
#include <cstdint>

#include "vekQModule.h"

#ifndef VEKHOST_VERSION
#error "the build defines VEKHOST_VERSION as the project's version"
#endif

namespace vekHost {

namespace {

using RunRow = OptionRow<RunOptions>;
using ValidateRow = OptionRow<ValidateOptions>;

}  // namespace

const CommandTable<RunOptions>& RunCommandTable() {
    static const CommandTable<RunOptions> table{
        "run",
        "MAP",
        true,
        "run a plug-in's class on the entities of a map",
        &RunOptions::mapPath,
        {
            RunRow{"--plugin", OptionValue::kRequired, "PATH",
                   "the plug-in binary (default: cusOmni2 beside vekhost);\n"
                   "one not found from here is looked for beside vekhost,\n"
                   "also as libNAME.so or NAME.dll",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Text(&options->pluginPath);
                   }},
            RunRow{"--class", OptionValue::kRequired, "NAME",
                   "the entity class it gets, any letter case (default: omni2)",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Text(&options->className);
                   }},
            RunRow{"--module", OptionValue::kRequired, "TEXT",
                   "the module text (default: the --params file's or empty)",
                   [](OptionArgument& argument, RunOptions* options) {
                       options->hasModule = true;
                       return argument.Text(&options->moduleText);
                   }},
            RunRow{"--autosave", OptionValue::kRequired, "PATH",
                   "the module's file (default: <class>.txt here)",
                   [](OptionArgument& argument, RunOptions* options) {
                       options->hasAutosave = true;
                       return argument.Text(&options->autosavePath);
                   }},
            RunRow{"--params", OptionValue::kRequired, "FILE",
                   "parameter values in the autosave format",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Text(&options->paramsPath);
                   }},
            RunRow{"--set", OptionValue::kRequired, "NAME=VALUE",
                   "one parameter value, after --params; may repeat",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Append(&options->setOptions);
                   }},
            RunRow{"--frames", OptionValue::kRequired, "N",
                   "draw events for every entity, 0 to 1000000 (default: 1)",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Count(0, kMaxFrames, &options->frames);
                   }},
            RunRow{"--save", OptionValue::kOptional, "FILE",
                   "save the parameters at the end\n(default: the module's file)",
                   [](OptionArgument& argument, RunOptions* options) {
                       options->save = true;
                       return argument.Text(&options->savePath);
                   }},
            RunRow{"--backup", OptionValue::kNone, nullptr, "back the module's file up at the end",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Flag(&options->backup);
                   }},
            RunRow{"--json", OptionValue::kNone, nullptr, "the report as JSON",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Flag(&options->json);
                   }},
            RunRow{"--svg", OptionValue::kRequired, "FILE", "a top-down plan of the map",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Text(&options->svgPath);
                   }},
            RunRow{"--abi", OptionValue::kRequired, "msvc|gnu",
                   "the plug-in's slot layout (default: read from the binary)",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Abi(&options->abi);
                   }},
            RunRow{"--max-input-mib", OptionValue::kRequired, "N",
                   "the largest map or parameter file, in MiB (default: 256)",
                   [](OptionArgument& argument, RunOptions* options) {
                       return argument.Count(1, kMaxInputLimitMiB, &options->maxInputMiB);
                   }},
        },
        "the class name and module text hold at most 63 characters, the autosave\n"
        "and save paths at most 255; map, parameter and autosave files must be\n"
        "regular files\n",
    };
    return table;
}

const CommandTable<ValidateOptions>& ValidateCommandTable() {
    static const CommandTable<ValidateOptions> table{
        "validate",
        "PLUGIN",
        false,
        "check a custom-class plug-in against the SDK",
        &ValidateOptions::pluginPath,
        {
            ValidateRow{"--seed", OptionValue::kRequired, "N",
                        "seed of the randomized checks (default: 1)",
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Seed(&options->seed);
                        }},
            ValidateRow{"--rounds", OptionValue::kRequired, "N",
                        "repeat the randomized checks, new seeds each (default: 1)",
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Count(1, INT32_MAX, &options->rounds);
                        }},
            ValidateRow{"--timeout-ms", OptionValue::kRequired, "N",
                        "time limit of each check (default: 10000)",
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Count(1, INT32_MAX, &options->timeoutMs);
                        }},
            ValidateRow{"--in-process", OptionValue::kNone, nullptr,
                        "run the checks in this process, not in children",
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Flag(&options->inProcess);
                        }},
            ValidateRow{"--json", OptionValue::kNone, nullptr, "the results as JSON",
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Flag(&options->json);
                        }},
            ValidateRow{"--abi", OptionValue::kRequired, "msvc|gnu",
                        "the plug-in's slot layout (default: read from the binary)",
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Abi(&options->abi);
                        }},
            ValidateRow{"--junit", OptionValue::kRequired, "FILE",
                        "the results also as JUnit XML, for CI systems",
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Text(&options->junitPath);
                        }},
            ValidateRow{"--verbose", OptionValue::kNone, nullptr,
                        "say what each passing check verified",
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Flag(&options->verbose);
                        }},
            ValidateRow{"--list", OptionValue::kNone, nullptr,
                        "list the checks and what each verifies, run nothing",
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Flag(&options->list);
                        }},
            // What a child started by Windows runs, and the scratch folder
            // its parent made: not for people.
            ValidateRow{"--run-check", OptionValue::kRequired, "NAME", nullptr,
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Text(&options->runCheck);
                        }},
            ValidateRow{"--scratch", OptionValue::kRequired, "FOLDER", nullptr,
                        [](OptionArgument& argument, ValidateOptions* options) {
                            return argument.Text(&options->scratchFolder);
                        }},
        },
        nullptr,
    };
    return table;
}

namespace {

bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }
bool IsHelp(const std::string& name) { return name == "--help" || name == "-h"; }

template <typename Options>
const OptionRow<Options>* FindRow(const CommandTable<Options>& table, const std::string& name) {
    for (const OptionRow<Options>& row : table.rows)
        if (name == row.name) return &row;
    return nullptr;
}

// The arguments after the command's name, read into *options by its table.
// Stops at the first error, or at --help, which sets *help.
template <typename Options>
bool ParseCommand(const CommandTable<Options>& table, const std::vector<std::string>& arguments,
                  Options* options, bool* help, std::string* error) {
    bool hasOperand = false;
    const std::string command = table.name;
    for (std::size_t next = 1; next < arguments.size();) {
        const std::string& argument = arguments[next++];
        if (!IsOption(argument)) {
            if (hasOperand) {
                *error = command + ": one " + table.operandName + " only, found another: " + argument;
                return false;
            }
            options->*table.operand = argument;
            hasOperand = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool hasInlineValue = equals != std::string::npos;
        if (IsHelp(name) && !hasInlineValue) {
            *help = true;
            return true;
        }
        const OptionRow<Options>* row = FindRow(table, name);
        if (row == nullptr) {
            *error = command + ": unknown option " + name;
            return false;
        }
        bool hasValue = hasInlineValue;
        std::string value = hasInlineValue ? argument.substr(equals + 1) : std::string();
        switch (row->value) {
        case OptionValue::kNone:
            if (hasInlineValue) {
                *error = name + " takes no value";
                return false;
            }
            break;
        case OptionValue::kRequired:
            if (!hasValue) {
                if (next >= arguments.size()) {
                    *error = name + " needs a value";
                    return false;
                }
                value = arguments[next++];
                hasValue = true;
            }
            break;
        case OptionValue::kOptional:
            if (!hasValue && next < arguments.size() && !IsOption(arguments[next])) {
                value = arguments[next++];
                hasValue = true;
            }
            break;
        }
        OptionArgument given(name, hasValue, value);
        if (!row->apply(given, options)) {
            *error = given.Error();
            return false;
        }
    }
    if (table.operandRequired && !hasOperand) {
        *error = command + ": expected a " + table.operandName + " file";
        return false;
    }
    return true;
}

// Setup copies these texts into fixed fields of the class object and would
// cut a longer one: refused whole instead, before anything runs.
constexpr std::size_t kClassNameField = sizeof(vekModuleClass::name);
constexpr std::size_t kModuleField = sizeof(vekModuleClass::module);
constexpr std::size_t kFileField = sizeof(vekModuleClass::file);

bool FitsField(const std::string& text, std::size_t field, const char* what, std::string* error) {
    if (text.size() < field) return true;
    *error = std::string(what) + " is " + std::to_string(text.size()) +
             " characters long; the class object holds at most " + std::to_string(field - 1);
    return false;
}

bool CheckFieldLengths(const RunOptions& run, std::string* error) {
    return FitsField(run.className, kClassNameField, "--class", error) &&
           (!run.hasModule || FitsField(run.moduleText, kModuleField, "--module", error)) &&
           (!run.hasAutosave || FitsField(run.autosavePath, kFileField, "--autosave", error)) &&
           FitsField(run.savePath, kFileField, "--save", error);
}

// "  --frames N          draw events ...": the left column 20 wide; a
// longer left side, and every further line of the help, start a line of
// their own under the help column.
void AppendUsageLine(const std::string& left, const char* help, std::string* out) {
    constexpr std::size_t kHelpColumn = 22;
    std::string line = "  " + left;
    const std::string indent(kHelpColumn, ' ');
    if (line.size() + 1 > kHelpColumn) {
        *out += line + '\n';
        line = indent;
    } else {
        line.append(kHelpColumn - line.size(), ' ');
    }
    for (const char* at = help; *at != '\0'; ++at) {
        line += *at;
        if (*at == '\n') {
            *out += line;
            line = indent;
        }
    }
    *out += line + '\n';
}

template <typename Options>
std::string Synopsis(const CommandTable<Options>& table) {
    const std::string operand = table.operandRequired ? std::string(table.operandName)
                                                      : "[" + std::string(table.operandName) + "]";
    return "vekhost " + std::string(table.name) + " " + operand + " [options]";
}

template <typename Options>
std::string OptionsUsage(const CommandTable<Options>& table) {
    std::string out = std::string(table.name) + " options:\n";
    for (const OptionRow<Options>& row : table.rows) {
        if (row.help == nullptr) continue;
        std::string left = row.name;
        if (row.value == OptionValue::kRequired) left += " " + std::string(row.valueName);
        if (row.value == OptionValue::kOptional) left += "[=" + std::string(row.valueName) + "]";
        AppendUsageLine(left, row.help, &out);
    }
    AppendUsageLine("-h, --help", "this text", &out);
    if (table.notes != nullptr) {
        for (const char* at = table.notes; *at != '\0';) {
            out += "  ";
            for (; *at != '\0' && *at != '\n'; ++at) out += *at;
            if (*at == '\n') ++at;
            out += '\n';
        }
    }
    return out;
}

template <typename Options>
std::string CommandUsage(const CommandTable<Options>& table) {
    std::string out = "usage: " + Synopsis(table) + "\n";
    out += "  " + std::string(table.summary) + "\n";
    return out + "\n" + OptionsUsage(table) + "\n" + kExitStatusText;
}

std::string WholeUsage() {
    std::string out = "usage:\n";
    AppendUsageLine(Synopsis(RunCommandTable()), RunCommandTable().summary, &out);
    AppendUsageLine(Synopsis(ValidateCommandTable()), ValidateCommandTable().summary,
                    &out);
    AppendUsageLine("vekhost COMMAND --help", "the options of one command", &out);
    AppendUsageLine("vekhost --version", "the version", &out);
    AppendUsageLine("vekhost --help", "this text", &out);
    return out + "\n" + OptionsUsage(RunCommandTable()) + "\n" +
           OptionsUsage(ValidateCommandTable()) + "\n" + kExitStatusText;
}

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

std::string HelpHint(Command topic) {
    const char* command = CommandName(topic);
    return std::string("try 'vekhost ") + (command != nullptr ? std::string(command) + " " : "") +
           "--help'";
}

const char* VersionText() { return "vekhost " VEKHOST_VERSION; }

CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineResult result;
    if (arguments.empty()) {
        result.error = "expected a command: run or validate";
        return result;
    }
    const std::string& command = arguments[0];
    bool help = false;
    if (IsHelp(command) || command == "help") {
        result.line.command = Command::kHelp;
        result.ok = true;
    } else if (command == "--version") {
        result.line.command = Command::kVersion;
        result.ok = true;
    } else if (command == RunCommandTable().name) {
        result.line.command = Command::kRun;
        result.ok = ParseCommand(RunCommandTable(), arguments, &result.line.run, &help, &result.error);
        if (result.ok && !help) result.ok = CheckFieldLengths(result.line.run, &result.error);
    } else if (command == ValidateCommandTable().name) {
        result.line.command = Command::kValidate;
        result.ok = ParseCommand(ValidateCommandTable(), arguments, &result.line.validate, &help,
                                 &result.error);
    } else {
        result.error = "unknown command " + command;
        return result;
    }
    if (!result.ok) result.errorTopic = result.line.command;
    if (result.ok && help) {
        result.line.helpTopic = result.line.command;
        result.line.command = Command::kHelp;
    }
    return result;
}

}  // namespace vekHost
