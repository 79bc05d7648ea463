// Command-line parsing: a cursor over the arguments, one table of options
// per command.
#include "CommandLine.h"

#include <charconv>

#include "common/NumberText.h"

namespace vekHost {

// Turns the argument list into a command and its options, or into one error message.
// ParseCommandLine takes the command word and hands the rest to ParseRun or ParseValidate, whose
// loops have the same shape: a Cursor gives out arguments, SplitOption cuts an option at its
// equals sign, and a table function stores the value through OptionReader. One Cursor serves the
// whole chain, so reading a separate value also moves the loop past it. The first failure ends the
// parse.
const char* UsageText() {
    return "usage:\n"
           "  vekhost run MAP [options]      run a plug-in's class on the entities of a map\n"
           "  vekhost validate [PLUGIN] [options]\n"
           "                                 check a custom-class plug-in against the SDK\n"
           "  vekhost --help                 this text\n"
           "\n"
           "run options:\n"
           "  --plugin PATH       the plug-in binary (default: cusOmni2 beside vekhost)\n"
           "  --class NAME        the entity class it gets, any letter case (default: omni2)\n"
           "  --module TEXT       the module text (default: the --params file's, else empty)\n"
           "  --autosave PATH     the module's file (default: <class>.txt here)\n"
           "  --params FILE       parameter values in the autosave format\n"
           "  --set NAME=VALUE    one parameter value, after --params; may repeat\n"
           "  --frames N          draw events for every entity (default: 1)\n"
           "  --save[=FILE]       save the parameters at the end (default: the module's file)\n"
           "  --backup            back the module's file up at the end\n"
           "  --json              the report as JSON\n"
           "  --svg FILE          a top-down plan of the map\n"
           "  --abi msvc|gnu      the plug-in's slot layout (default: read from the binary)\n"
           "\n"
           "validate options:\n"
           "  --seed N            seed of the randomized checks (default: 1)\n"
           "  --rounds N          repeat the randomized checks with derived seeds (default: 1)\n"
           "  --timeout-ms N      time limit of each check (default: 10000)\n"
           "  --in-process        run the checks in this process, not in children\n"
           "  --json              the results as JSON\n"
           "  --junit FILE        the results also as JUnit XML, for CI systems\n"
           "  --verbose           say what each passing check verified\n"
           "  --list              list the checks and what each verifies, run nothing\n"
           "  --abi msvc|gnu      the plug-in's slot layout (default: read from the binary)\n"
           "\n"
           "exit status: 0 clean; 1 a leak, a bad free, a live shader, a failed save or\n"
           "backup, or a failed check; 2 bad usage or input, nothing run, or a plug-in\n"
           "that does not load or whose factory fails (validate skips every other check)\n";
}

namespace {

// Walks the arguments once, front to back. It keeps a reference to the list, and Take returns
// references into it, so the list must outlive the cursor and stay unchanged.
class Cursor {
public:
    explicit Cursor(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool Done() const { return next_ >= arguments_.size(); }
    // Needs Done() to be false: the index is not checked here.
    const std::string& Take() { return arguments_[next_++]; }
    // The argument after the current one, when it is not an option.
    bool TakeIfNotOption(std::string* value) {
        // An empty argument counts as a value. A refusal consumes nothing, so the caller's loop
        // still gets the argument and reads it as the next option.
        if (Done() || (!arguments_[next_].empty() && arguments_[next_][0] == '-')) return false;
        *value = Take();
        return true;
    }

private:
    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
};

// One "--name" or "--name=value" argument, split.
struct Option {
    std::string name;
    // Tells "--save=" (an empty value given) from "--save" (no value), which inlineValue alone
    // cannot.
    bool hasInlineValue = false;
    std::string inlineValue;
};

Option SplitOption(const std::string& argument) {
    Option option;
    // Only the first equals sign splits, so "--set=radius=5" gives the name "--set" and the value
    // "radius=5".
    const std::size_t equals = argument.find('=');
    option.name = argument.substr(0, equals);
    if (equals != std::string::npos) {
        option.hasInlineValue = true;
        option.inlineValue = argument.substr(equals + 1);
    }
    return option;
}

// Reads one option's value and stores it, with one convention throughout: true, or false with the
// message in *error_. A target is written only once its text has been accepted.
class OptionReader {
public:
    OptionReader(Cursor* cursor, std::string* error) : cursor_(cursor), error_(error) {}

    // An inline value comes first; otherwise the next argument is consumed whatever it looks like,
    // so "--module --json" makes "--json" the module text.
    bool Value(const Option& option, std::string* value) {
        if (option.hasInlineValue) {
            *value = option.inlineValue;
            return true;
        }
        if (cursor_->Done()) return Fail(option.name + " needs a value");
        *value = cursor_->Take();
        return true;
    }

    // A switch refuses even an empty inline value, so "--json=" fails.
    bool Flag(const Option& option, bool* flag) {
        if (option.hasInlineValue) return Fail(option.name + " takes no value");
        *flag = true;
        return true;
    }

    bool Count(const Option& option, int32_t smallest, int32_t* count) {
        std::string text;
        if (!Value(option, &text)) return false;
        int32_t number = 0;
        // For "--frames -1" the "-1" is taken as the value and refused here, not read as an
        // option.
        if (ParseInt32Text(text, &number) != NumberStatus::kOk || number < smallest) {
            // Callers pass 0 or 1 as smallest, and the message knows only these two; another limit
            // needs this text changed too.
            return Fail(option.name + " " + text + ": expected a whole number of at least " +
                        (smallest == 0 ? "0" : "1"));
        }
        *count = number;
        return true;
    }

    bool Seed(const Option& option, uint64_t* seed) {
        std::string text;
        if (!Value(option, &text)) return false;
        uint64_t number = 0;
        // from_chars skips no leading spaces, takes no sign for an unsigned type, and stops at the
        // first character that does not fit. "12x" gives 12 with end short of the text, so end is
        // compared as well; a number past 2^64-1 comes back as an error code.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return Fail(option.name + " " + text + ": expected a whole number from 0 to 2^64-1");
        *seed = number;
        return true;
    }

    // Parsed into a local first, so a bad name leaves the optional as it was; unset means that no
    // layout was asked for.
    bool Abi(const Option& option, std::optional<vekDriver::PluginAbi>* abi) {
        std::string text;
        if (!Value(option, &text)) return false;
        vekDriver::PluginAbi parsed;
        if (!vekDriver::ParseAbiName(text, &parsed))
            return Fail(option.name + " " + text + ": expected msvc or gnu");
        *abi = parsed;
        return true;
    }

    bool Fail(const std::string& message) {
        *error_ = message;
        return false;
    }

private:
    Cursor* cursor_;
    std::string* error_;
};

// A lone "-" and an empty argument are not options and count as positional.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

bool ReadRunOption(const Option& option, Cursor* cursor, OptionReader* reader, RunOptions* run) {
    const std::string& name = option.name;
    if (name == "--plugin") return reader->Value(option, &run->pluginPath);
    if (name == "--class") return reader->Value(option, &run->className);
    if (name == "--module") {
        // Records that the option was given, since an empty module text may be asked for and then
        // differs from the default.
        run->hasModule = true;
        return reader->Value(option, &run->moduleText);
    }
    if (name == "--autosave") {
        run->hasAutosave = true;
        return reader->Value(option, &run->autosavePath);
    }
    if (name == "--params") return reader->Value(option, &run->paramsPath);
    if (name == "--set") {
        std::string text;
        if (!reader->Value(option, &text)) return false;
        run->setOptions.push_back(text);
        return true;
    }
    if (name == "--frames") return reader->Count(option, 0, &run->frames);
    if (name == "--save") {
        run->save = true;
        // The value is optional: "--save" at the end or before another option leaves savePath as
        // it was, while "--save out.txt" and "--save=out.txt" both set it. A MAP placed straight
        // after a bare "--save" is taken as the path.
        if (option.hasInlineValue) {
            run->savePath = option.inlineValue;
        } else {
            cursor->TakeIfNotOption(&run->savePath);
        }
        return true;
    }
    if (name == "--backup") return reader->Flag(option, &run->backup);
    if (name == "--json") return reader->Flag(option, &run->json);
    if (name == "--svg") return reader->Value(option, &run->svgPath);
    if (name == "--abi") return reader->Abi(option, &run->abi);
    return reader->Fail("run: unknown option " + name);
}

bool ReadValidateOption(const Option& option, OptionReader* reader, ValidateOptions* validate) {
    const std::string& name = option.name;
    if (name == "--seed") return reader->Seed(option, &validate->seed);
    if (name == "--rounds") return reader->Count(option, 1, &validate->rounds);
    if (name == "--timeout-ms") return reader->Count(option, 1, &validate->timeoutMs);
    if (name == "--in-process") return reader->Flag(option, &validate->inProcess);
    if (name == "--json") return reader->Flag(option, &validate->json);
    if (name == "--junit") return reader->Value(option, &validate->junitPath);
    if (name == "--verbose") return reader->Flag(option, &validate->verbose);
    if (name == "--list") return reader->Flag(option, &validate->list);
    if (name == "--abi") return reader->Abi(option, &validate->abi);
    // This and --scratch are absent from the usage text; RunCheckInChild passes them to the child
    // it starts.
    if (name == "--run-check") return reader->Value(option, &validate->runCheck);
    if (name == "--scratch") return reader->Value(option, &validate->scratchFolder);
    return reader->Fail("validate: unknown option " + name);
}

bool ParseRun(Cursor* cursor, RunOptions* run, std::string* error) {
    OptionReader reader(cursor, error);
    // A flag and not a test of mapPath, so an empty argument counts as the MAP and a second one is
    // still refused.
    bool hasMap = false;
    while (!cursor->Done()) {
        const std::string& argument = cursor->Take();
        if (IsOption(argument)) {
            if (!ReadRunOption(SplitOption(argument), cursor, &reader, run)) return false;
        } else if (!hasMap) {
            run->mapPath = argument;
            hasMap = true;
        } else {
            return reader.Fail("run: one MAP only, found another: " + argument);
        }
    }
    // Options may stand before or after the MAP, so its absence is known only at the end.
    if (!hasMap) return reader.Fail("run: expected a MAP file");
    return true;
}

bool ParseValidate(Cursor* cursor, ValidateOptions* validate, std::string* error) {
    OptionReader reader(cursor, error);
    bool hasPlugin = false;
    while (!cursor->Done()) {
        const std::string& argument = cursor->Take();
        if (IsOption(argument)) {
            if (!ReadValidateOption(SplitOption(argument), &reader, validate)) return false;
        } else if (!hasPlugin) {
            validate->pluginPath = argument;
            hasPlugin = true;
        } else {
            return reader.Fail("validate: one PLUGIN only, found another: " + argument);
        }
    }
    // A missing PLUGIN is accepted, and pluginPath keeps the value it came with.
    return true;
}

}  // namespace

CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineResult result;
    if (arguments.empty()) {
        result.error = "expected a command";
        return result;
    }
    Cursor cursor(arguments);
    const std::string& command = cursor.Take();
    if (command == "--help" || command == "-h" || command == "help") {
        result.line.command = Command::kHelp;
        result.ok = true;
    } else if (command == "run") {
        result.line.command = Command::kRun;
        result.ok = ParseRun(&cursor, &result.line.run, &result.error);
    } else if (command == "validate") {
        result.line.command = Command::kValidate;
        result.ok = ParseValidate(&cursor, &result.line.validate, &result.error);
    } else {
        result.error = "unknown command " + command;
    }
    return result;
}

}  // namespace vekHost
