// CommandLine.h - the host's commands and options.
//
//   vekhost run MAP [options]
//   vekhost validate [PLUGIN] [options]
//   vekhost [COMMAND] --help
//   vekhost --version
//
// Each command's options are one table (CommandLine.cpp) that both the
// parser and the usage text read. Options may stand before or after the
// positional argument, as "--name VALUE" or "--name=VALUE"; after "--" every
// argument is positional. --save takes its value only in the second form
// or when the next argument does not start with '-'; bare, it saves to the
// module's own file. Texts that Setup and Save copy into the class object's
// fixed fields must fit them whole: a class name or module text of at most
// 63 characters, an autosave or save path of at most 255.
#ifndef VEKHOST_VEKHOST_CLI_COMMANDLINE_H
#define VEKHOST_VEKHOST_CLI_COMMANDLINE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/InputFile.h"
#include "mapfile/MapParser.h"
#include "binary/SlotTables.h"
#include "vekhost/cli/OptionTable.h"

namespace vekHost {

// Draws are counted, not kept, so memory does not grow with the frames, but
// time does: the bound keeps a mistyped count from running for days.
constexpr int32_t kMaxFrames = 1000000;
// What --max-input-mib takes: a build whose addresses are 32 bits wide
// cannot hold more than 2 GiB in one piece anyway.
constexpr int32_t kMaxInputLimitMiB = sizeof(std::size_t) == 4 ? 2047 : 1048576;

struct RunOptions {
    std::string mapPath;
    std::string pluginPath;  // empty: the cusOmni2 beside the executable
    std::string className = "omni2";
    bool hasModule = false;  // --module given; it wins over the file's module line
    std::string moduleText;
    bool hasAutosave = false;  // otherwise "<class>.txt" in the current folder
    std::string autosavePath;
    std::string paramsPath;                       // empty: no parameter file
    std::vector<std::string> setOptions;          // the NAME=VALUE texts, in order
    int32_t frames = 1;                           // 0 to kMaxFrames
    int32_t maxInputMiB = kDefaultInputLimitMiB;  // the most a map or parameter file holds
    int32_t maxEntities = static_cast<int32_t>(kDefaultMaxMapEntities);  // the most a map holds
    bool save = false;
    std::string savePath;  // empty: the module's own file
    bool backup = false;
    bool json = false;
    bool verbose = false;  // the missing-class warning names every class, a line each
    std::string svgPath;   // empty: no plan
    std::string htmlPath;  // empty: no page
    std::optional<vekDriver::PluginAbi> abi;  // --abi; otherwise the layout the binary shows
    bool noWatch = false;   // the plug-in's own heap, file and clock calls not watched
    int32_t timeoutMs = 0;  // the most one plug-in call may take; 0: no limit

    // The module's file as Setup gets it.
    std::string AutosavePath() const { return hasAutosave ? autosavePath : className + ".txt"; }
    std::size_t MaxInputBytes() const {
        return static_cast<std::size_t>(maxInputMiB) * kBytesPerMiB;
    }
};

struct ValidateOptions {
    std::string pluginPath;  // empty: the cusOmni2 beside the executable
    uint64_t seed = 1;
    int32_t rounds = 1;
    int32_t timeoutMs = 10000;
    int32_t memoryLimitMiB = 2048;  // of each check's child; 0: none
    bool inProcess = false;
    bool json = false;
    std::string junitPath;  // empty: no JUnit file
    bool verbose = false;
    bool list = false;                        // print the checks and stop
    std::vector<std::string> includes;        // --include texts: globs, comma lists
    std::vector<std::string> excludes;        // --exclude texts
    std::string keepFolder;                   // empty: every scratch folder goes at the end
    std::optional<vekDriver::PluginAbi> abi;  // --abi; otherwise the layout the binary shows
    bool noWatch = false;  // the plug-in's own heap, file and clock calls not watched
    bool ship = false;     // also the ship check: the DLL is one to hand out
    // Hidden: run one check here and print its message; what a child
    // started by Windows runs.
    std::string runCheck;
    // Hidden: the scratch folder a parent made for the children.
    std::string scratchFolder;
    // Hidden: the child reads its report's token from standard input
    // before the plug-in loads.
    bool tokenOnInput = false;
};

enum class Command { kHelp, kVersion, kRun, kValidate };

struct CommandLine {
    Command command = Command::kHelp;
    // For kHelp: whose usage, kHelp for the whole of it.
    Command helpTopic = Command::kHelp;
    RunOptions run;
    ValidateOptions validate;
};

struct CommandLineResult {
    bool ok = false;
    CommandLine line;
    std::string error;  // unless ok: one line, without a line break
    // Unless ok: the command whose --help would have helped, kHelp for the
    // program's.
    Command errorTopic = Command::kHelp;
};

// arguments excludes the program's own name. "--help" or "-h" anywhere
// among a command's options asks for that command's usage.
CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments);

// The usage of one command, or of all for kHelp; ends in a line break.
std::string UsageText(Command topic);
// "try 'vekhost run --help'", for after a usage error.
std::string HelpHint(Command topic);
// "vekhost 1.0": the project's version.
const char* VersionText();

// The tables the parser and the usage text read.
const CommandTable<RunOptions>& RunCommandTable();
const CommandTable<ValidateOptions>& ValidateCommandTable();

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_COMMANDLINE_H
