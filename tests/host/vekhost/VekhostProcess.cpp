// The built vekhost started through the host's own child-process runner,
// both output streams captured.
#include "VekhostProcess.h"

#include "platform/HostPlatform.h"

namespace {

// arguments[0] is the program's path.
VekhostResult Run(std::vector<std::string> arguments) {
    vekHostPlatform::ProgramRequest request;
    request.arguments = std::move(arguments);
    // Captured as a stream of its own, so that a test can tell what went to standard error from
    // what went to standard output.
    request.errors = vekHostPlatform::Stream::kCapture;
    vekHostPlatform::ChildOutcome outcome = vekHostPlatform::RunProgram(request);
    VekhostResult result;
    using End = vekHostPlatform::ChildOutcome::End;
    // An outcome that is neither an exit nor a kill leaves exitCode at its -1, which no expected
    // status matches.
    if (outcome.end == End::kExited) result.exitCode = outcome.exitCode;
    // The shell's convention: a program ended by SIGABRT, signal 6, gives 134.
    if (outcome.end == End::kKilled) result.exitCode = 128 + outcome.signal;
    result.out = std::move(outcome.output);
    result.err = std::move(outcome.errorOutput);
    return result;
}

// The shell runs script with $0 and the rest after it, then vekhost.
VekhostResult RunThroughShell(const char* script, const std::string& first,
                              const std::vector<std::string>& arguments) {
    // sh -c takes the word after the script as $0, so "$@" is exactly vekhost and its arguments.
    // Nothing is pasted into the script, and spaces or quotes in them need no escaping.
    std::vector<std::string> texts = {"/bin/sh", "-c", script, first, VEKHOST_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    return Run(std::move(texts));
}

}  // namespace

VekhostResult RunVekhost(const std::vector<std::string>& arguments) {
    std::vector<std::string> texts = {VEKHOST_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    return Run(std::move(texts));
}

VekhostResult RunVekhostInKibibytes(unsigned long kibibytes,
                                    const std::vector<std::string>& arguments) {
    // The limit set in the shell is inherited through exec, and && keeps vekhost from running
    // unlimited if it cannot be set. exec replaces the shell, so the exit code or signal seen is
    // vekhost's own.
    return RunThroughShell("ulimit -v \"$0\" && exec \"$@\"", std::to_string(kibibytes), arguments);
}

VekhostResult RunVekhostIn(const std::string& folder, const std::vector<std::string>& arguments) {
    // exec looks vekhost up after the cd, so VEKHOST_PATH has to be absolute; relative arguments
    // are likewise read from folder.
    return RunThroughShell("cd \"$0\" && exec \"$@\"", folder, arguments);
}

#if defined(WITHOUT_NAMESPACES_PATH)
VekhostResult RunVekhostWithoutNamespacesIn(const std::string& folder,
                                            const std::vector<std::string>& arguments) {
    // The launcher's path is joined into the script when this is compiled, so the macro must be a
    // string literal without a single quote in it. The launcher then gets vekhost as its PROGRAM.
    return RunThroughShell("cd \"$0\" && exec '" WITHOUT_NAMESPACES_PATH "' \"$@\"", folder,
                           arguments);
}
#endif

VekhostResult RunVekhostWithOutputTo(const std::string& path,
                                     const std::vector<std::string>& arguments) {
    // The shell opens the file before exec, emptying one that exists; standard error is still
    // captured.
    return RunThroughShell("out=$0; exec \"$@\" >\"$out\"", path, arguments);
}

VekhostResult RunVekhostOnTerminal(const std::vector<std::string>& arguments) {
    // script takes one shell command: each argument quoted for the shell.
    std::string command = "exec";
    std::vector<std::string> words = {VEKHOST_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (const std::string& word : words) {
        command += " '";
        // A quote inside single quotes has to close them, add an escaped quote and open them
        // again: it's becomes 'it'\''s'.
        for (char c : word) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    // -q drops script's own messages, -e hands back the command's exit status, and the typescript
    // file goes to /dev/null because the output is read from the captured stream.
    return Run({"/usr/bin/script", "-qec", command, "/dev/null"});
}

std::string ExamplePath(const std::string& name) { return std::string(EXAMPLES_DIR) + "/" + name; }

std::string FaultPluginPath(const std::string& fault) {
    return std::string(FAULT_PLUGIN_DIR) + "/" + FAULT_PLUGIN_PREFIX + fault + FAULT_PLUGIN_SUFFIX;
}

// Misbehaving plug-ins share the faults' folder and suffix; only the prefix sets them apart.
std::string MisbehavingPluginPath(const std::string& name) {
    return std::string(FAULT_PLUGIN_DIR) + "/" + MISBEHAVING_PLUGIN_PREFIX + name +
           FAULT_PLUGIN_SUFFIX;
}
