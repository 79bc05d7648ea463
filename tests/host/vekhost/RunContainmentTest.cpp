// vekhost run on plug-ins that misbehave towards their host
// (tests/fixture-plugins/MisbehavingPlugin.cpp): what they print cannot break the
// report, a folder they move to cannot move its output files, and a crash
// or an exit inside one of their calls is named after the report so far.
// And a report that cannot be written is an error, for run and validate.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(RunContainment, MisbehavingPluginsCannotTakeTheReportWithThem) {
    struct Case {
        const char* misbehaviour;
        std::vector<std::string> options;
        int exitCode;
        const char* out;       // a part of the report, as a regex
        const char* lastLine;  // stderr's last line, as a regex; "" for any
    };
    const Case cases[] = {
        // Printed on standard output, the line goes to stderr; the JSON stays whole.
        {"print_stdout", {"--json"}, 0, "\"problems\": \\[\\]", ""},
        {"close_stdout", {}, 0, "\nresult: clean\n$", ""},
        // Relative output paths still name the folder run was started in;
        // the file it writes where it moved is the plug-in's own, named.
        {"chdir_write",
         {"--svg", "plan.svg", "--html", "page.html", "--autosave", "auto.txt", "--save"},
         1,
         "\nresult: FAILED: the plug-in wrote misbehaviour-was-here\\.txt \\(fopen\\(\"w\"\\) "
         "from ",
         ""},
        {"crash_event",
         {"--frames", "3"},
         3,
         "\nresult: FAILED: the plug-in crashed in the event routine of entity 0, draw 1: SIGSEGV "
         "at "
         "libMisbehaving_crash_event\\.so\\+0x[0-9a-f]+[;\n]",
         "^vekhost: the plug-in crashed in the event routine of entity 0, draw 1: SIGSEGV at "
         "libMisbehaving_crash_event\\.so\\+0x[0-9a-f]+$"},
        {"abort_static",
         {},
         3,
         "\nresult: FAILED: the plug-in crashed in CreateCustomStatic of entity 0: SIGABRT at ",
         "^vekhost: the plug-in crashed in CreateCustomStatic of entity 0: SIGABRT at [^ "
         "]+\\+0x[0-9a-f]+$"},
        {"exit_event",
         {"--frames", "3"},
         3,
         "\nresult: FAILED: the plug-in ended the process in the event routine of entity 1, draw "
         "1: it called exit",
         "^vekhost: the plug-in ended the process in the event routine of entity 1, draw 1: it "
         "called exit$"},
        // However the process is ended inside a call, the report so far and the line.
        {"underscore_exit",
         {},
         3,
         "\nresult: FAILED: the plug-in ended the process in Create: it called _exit or exit_group "
         "with status 0",
         "^vekhost: the plug-in ended the process in Create: it called _exit or exit_group with "
         "status 0$"},
        {"exit_group",
         {},
         3,
         "\nresult: FAILED: the plug-in ended the process in Create: it called _exit or exit_group",
         "^vekhost: the plug-in ended the process in Create: it called _exit or exit_group with "
         "status 0$"},
        {"abort_create",
         {},
         3,
         "\nresult: FAILED: the plug-in crashed in Create: SIGABRT at ",
         "^vekhost: the plug-in crashed in Create: SIGABRT at [^ ]+$"},
        {"stack_overflow",
         {},
         3,
         "\nresult: FAILED: the plug-in crashed in Create: SIGSEGV at ",
         "^vekhost: the plug-in crashed in Create: SIGSEGV at [^ ]+$"},
        {"term_self",
         {},
         3,
         "\nresult: FAILED: the run was ended by SIGTERM in Create[;\n]",
         "^vekhost: the run was ended by SIGTERM in Create$"},
        {"alarm_self",
         {},
         3,
         "\nresult: FAILED: the run was ended by SIGALRM in Create[;\n]",
         "^vekhost: the run was ended by SIGALRM in Create$"},
        // The host's handlers are back for the next call's crash.
        {"reset_handlers",
         {"--frames", "3"},
         3,
         "\nresult: FAILED: the plug-in crashed in the event routine of entity 0, draw 1: SIGSEGV "
         "at ",
         "^vekhost: the plug-in crashed in the event routine of entity 0, draw 1: SIGSEGV at [^ "
         "]+$"},
        {"thread_linger",
         {},
         1,
         "\nresult: FAILED: the plug-in's threads [0-9]+[^;\n]* still run after the class was "
         "deleted; its library is "
         "left loaded",
         ""},
        // Neither a second process nor a descriptor put over the report's gives a second report.
        // The forked copy goes on as the run does, so it may start processes
        // of its own (a sanitizer's symbolizer) before it is killed.
        {"fork_both",
         {},
         1,
         "\nresult: FAILED: [0-9]+ process(es)? the plug-in started outlived its calls; killed\n$",
         ""},
        // Nothing it started outlives the run, in whatever session.
        {"setsid_linger",
         {},
         1,
         "\nresult: FAILED: 3 processes the plug-in started outlived its calls; killed\n$",
         ""},
        // A process it forks inside a call ends as it asks, and is waited for.
        {"fork_wait", {"--timeout-ms", "5000"}, 0, "\nresult: clean\n$", ""},
        {"dup2_report",
         {},
         2,
         "^$",
         "^vekhost: the report's descriptor no longer names the file it was opened on \\(the "
         "plug-in replaced "
         "it\\); no report is written$"},
        // Only a watcher outside the process sees these.
        {"stop_self",
         {"--timeout-ms", "500"},
         2,
         "^$",
         "^vekhost: Create did not return within 500 ms \\(--timeout-ms\\); the run is stopped "
         "without a report$"},
        {"kill_self",
         {"--timeout-ms", "5000"},
         3,
         "^$",
         "^vekhost: the plug-in ended the process in Create: it was killed by signal 9, without a "
         "report$"},
    };
    TempDir dir;
    const std::string map = dir.Path("two.map");
    TempDir::Write(map, "{\n\"classname\" \"omni2\"\n\"origin\" \"1 2 3\"\n}\n"
                        "{\n\"classname\" \"omni2\"\n\"origin\" \"4 5 6\"\n}\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.misbehaviour);
        // The sanitizer reports a crash or an exit from the plug-in's frames
        // itself (a fault, or their blocks as leaks) before run can.
        if (kUnderSanitizer && c.exitCode == 3) continue;
        // chdir_write moves to the folder above the one it starts in.
        const std::string folder = dir.Path(std::string(c.misbehaviour) + "/in");
        std::filesystem::create_directories(folder);
        std::vector<std::string> arguments = {"run", map, "--plugin",
                                              MisbehavingPluginPath(c.misbehaviour)};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        if (std::string(c.misbehaviour) != "chdir_write")
            arguments.insert(arguments.end(), {"--autosave", "a.txt"});
        const VekhostResult run = RunVekhostIn(folder, arguments);

        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_THAT(run.out, ContainsRegex(c.out)) << run.out << run.err;
        EXPECT_THAT(run.err, Not(HasSubstr("internal error")));
        EXPECT_LE(Occurrences(run.out, "vekhost run\n") + Occurrences(run.err, "vekhost run\n"), 1u)
            << run.out;
        std::string err = run.err;
        if (!err.empty() && err.back() == '\n') err.pop_back();
        const std::string lastLine =
            err.substr(err.rfind('\n') == std::string::npos ? 0 : err.rfind('\n') + 1);
        if (*c.lastLine != '\0') {
            EXPECT_THAT(lastLine, ContainsRegex(c.lastLine)) << run.err;
            // The line comes once, after the report.
            EXPECT_EQ(err.find("vekhost: the plug-in"), err.rfind("vekhost: the plug-in"))
                << run.err;
        }
        if (std::string(c.misbehaviour) == "print_stdout") {
            EXPECT_TRUE(nlohmann::json::accept(run.out)) << run.out;
            EXPECT_THAT(run.err, HasSubstr("the misbehaving plug-in's factory speaks\n"));
        }
        if (std::string(c.misbehaviour) == "chdir_write") {
            for (const char* name : {"plan.svg", "page.html", "auto.txt"}) {
                EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
                EXPECT_FALSE(
                    std::filesystem::exists(dir.Path(std::string(c.misbehaviour) + "/" + name)))
                    << name;
            }
            // The plug-in did move.
            EXPECT_TRUE(std::filesystem::exists(dir.Path("chdir_write/misbehaviour-was-here.txt")));
        }
    }
}

// A plug-in that limits the size of a file cuts the report at the limit,
// and that is said, not a signal's end.
TEST(RunContainment, AFileSizeLimitSetByThePluginFailsTheWriteWithItsReason) {
    TempDir dir;
    const std::string report = dir.Path("report.txt");
    const VekhostResult run = RunVekhostWithOutputTo(
        report, {"run", ExamplePath("showroom.map"), "--plugin",
                 MisbehavingPluginPath("file_limit"), "--autosave", dir.Path("a.txt")});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_THAT(run.err, EndsWith("vekhost: cannot write the report: File too large\n"));
    EXPECT_LE(std::filesystem::file_size(report), 1000u);
}

// vekhost with standard output on a pipe whose reader has gone, waited for;
// stderr kept in errPath.
int RunIntoClosedPipe(const std::vector<std::string>& arguments, const std::string& errPath) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    close(pipeEnds[0]);
    std::vector<std::string> texts = {VEKHOST_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(pipeEnds[1], STDOUT_FILENO);
        if (err >= 0) dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RunContainment, AReportThatCannotBeWrittenIsAnError) {
    TempDir dir;
    const std::vector<std::string> run = {"run", ExamplePath("showroom.map"), "--autosave",
                                          dir.Path("a.txt")};
    const std::vector<std::string> validate = {"validate", "--in-process"};
    for (const auto& arguments : {run, validate}) {
        SCOPED_TRACE(arguments[0]);
        const VekhostResult full = RunVekhostWithOutputTo("/dev/full", arguments);
        EXPECT_EQ(full.exitCode, 2) << full.err;
        EXPECT_THAT(full.err, EndsWith(": cannot write the report: No space left on device\n"));
    }
    const std::string err = dir.Path("err.txt");
    EXPECT_EQ(RunIntoClosedPipe(run, err), 2);
    EXPECT_EQ(TempDir::Read(err), "vekhost: cannot write the report: Broken pipe\n");
}

}  // namespace
