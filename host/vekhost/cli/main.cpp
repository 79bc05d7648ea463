// vekhost: the reference host. Runs a plug-in's custom class on a map as the
// engine does (run), or checks a plug-in against the SDK (validate).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/HostPlatform.h"
#include "vekhost/cli/CommandLine.h"
#include "vekhost/cli/ExitStatus.h"
#include "vekhost/cli/HostActivity.h"
#include "vekhost/run/RunCommand.h"
#include "vekhost/validate/ValidateCommand.h"
#include "writers/Utf8Text.h"

namespace {

// What --help and --version print, written out to its reader, or exit
// status 2 with the reason: a full device, a closed pipe. The reason is
// kept from the write itself, as a text longer than stdout's buffer fails
// there, before the flush.
int WriteOut(const std::string& text, const char* what) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 &&
        std::ferror(stdout) == 0)
        return vekHost::kExitClean;
    const int reason = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "vekhost: cannot write the %s: %s\n", what, std::strerror(reason));
    return vekHost::kExitNotRun;
}

int Dispatch(const std::vector<std::string>& arguments) {
    const vekHost::CommandLineResult parsed = vekHost::ParseCommandLine(arguments);
    if (!parsed.ok) {
        // The mistake and where to read more; the usage itself would bury
        // the one line that matters.
        // Its control bytes shown as \xNN: the arguments are anyone's text.
        std::fprintf(stderr, "vekhost: %s\n%s\n", vekHost::Printable(parsed.error).c_str(),
                     vekHost::HelpHint(parsed.errorTopic).c_str());
        return vekHost::kExitNotRun;
    }
    switch (parsed.line.command) {
    case vekHost::Command::kRun: return vekHost::RunCommand(parsed.line.run);
    case vekHost::Command::kValidate:
        vekHost::SetActivity("validating the plug-in");
        return vekHost::ValidateCommand(parsed.line.validate);
    case vekHost::Command::kVersion:
        return WriteOut(std::string(vekHost::VersionText()) + "\n", "version");
    case vekHost::Command::kHelp: break;
    }
    return WriteOut(vekHost::UsageText(parsed.line.helpTopic), "usage");
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that has gone is a write error on the report, said as such
    // and exit status 2, not a silent end by SIGPIPE.
    vekHostPlatform::IgnoreBrokenPipes();
    // Failures are returned as exit statuses; nothing escapes from here.
    try {
        return Dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // Nothing here may allocate: the message is written from literals.
        std::fputs("vekhost: out of memory while ", stderr);
        std::fputs(vekHost::CurrentActivity(), stderr);
        std::fputc('\n', stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vekhost: internal error: %s\n", error.what());
    } catch (...) {
        std::fputs("vekhost: internal error\n", stderr);
    }
    return vekHost::kExitNotRun;
}
