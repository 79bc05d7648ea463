// CommandLine.h - the host's commands and options.
//
//   vekhost run MAP [options]
//   vekhost validate [PLUGIN] [options]
//   vekhost --help
//
// Options may stand before or after the positional argument, as "--name
// VALUE" or "--name=VALUE". --save takes its value only in the second form
// or when the next argument does not start with '-'; bare, it saves to the
// module's own file.
#ifndef VEKHOST_VEKHOST_COMMANDLINE_H
#define VEKHOST_VEKHOST_COMMANDLINE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SlotTables.h"

namespace vekHost {

struct RunOptions {
    std::string mapPath;
    std::string pluginPath;  // empty: the cusOmni2 beside the executable
    std::string className = "omni2";
    bool hasModule = false;  // --module given; it wins over the file's module line
    std::string moduleText;
    bool hasAutosave = false;  // otherwise "<class>.txt" in the current folder
    std::string autosavePath;
    std::string paramsPath;               // empty: no parameter file
    std::vector<std::string> setOptions;  // the NAME=VALUE texts, in order
    int32_t frames = 1;
    bool save = false;
    std::string savePath;  // empty: the module's own file
    bool backup = false;
    bool json = false;
    std::string svgPath;  // empty: no plan
    std::optional<vekDriver::PluginAbi> abi;  // --abi; otherwise the layout the binary shows
};

struct ValidateOptions {
    std::string pluginPath;  // empty: the cusOmni2 beside the executable
    uint64_t seed = 1;
    int32_t rounds = 1;
    int32_t timeoutMs = 10000;
    bool inProcess = false;
    bool json = false;
    std::string junitPath;  // empty: no JUnit file
    bool verbose = false;
    bool list = false;  // print the checks and stop
    std::optional<vekDriver::PluginAbi> abi;  // --abi; otherwise the layout the binary shows
    // Hidden: run one check here and print its message; what a child
    // started by Windows runs.
    std::string runCheck;
    // Hidden: the scratch folder a parent made for the children.
    std::string scratchFolder;
};

enum class Command { kHelp, kRun, kValidate };

struct CommandLine {
    Command command = Command::kHelp;
    RunOptions run;
    ValidateOptions validate;
};

struct CommandLineResult {
    bool ok = false;
    CommandLine line;
    std::string error;  // unless ok
};

// arguments excludes the program's own name. No arguments asks for help.
CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments);

// The help text, ending in a line break.
const char* UsageText();

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_COMMANDLINE_H
