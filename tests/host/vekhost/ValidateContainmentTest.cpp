// vekhost validate on plug-ins that misbehave towards their host
// (tests/fixture-plugins/MisbehavingPlugin.cpp): whatever they write, however they
// end, none turns into a PASS it did not earn; validate's output stays
// bounded, nothing they started is left running, and nothing they wrote is
// left in the caller's folder or the scratch folder.
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/wait.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// A new empty folder of the test's own.
std::string NewFolder(const std::string& what) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vekhost-containment-" + what + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The processes of the group that are still alive (zombies are not: the
// system's first process may be slow to reap them).
std::vector<long> LiveMembers(long group) {
    std::vector<long> members;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return members;
    while (const dirent* entry = readdir(proc)) {
        const long pid = std::atol(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid pgrp ...: comm may hold blanks, so from its ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        long parent = 0, pgrp = 0;
        if (rest >> state >> parent >> pgrp && pgrp == group && state != 'Z')
            members.push_back(pid);
    }
    closedir(proc);
    return members;
}

// The groups of the lines "pid group" the plug-in recorded; a SIGKILL
// takes effect as the killed process is next scheduled, so a group just
// killed is given a moment to go.
std::set<long> GroupsLeftAlive(const std::string& record) {
    std::set<long> groups;
    std::ifstream lines(record);
    long pid = 0, group = 0;
    while (lines >> pid >> group) groups.insert(group);
    std::set<long> alive;
    for (long g : groups) {
        for (int tries = 0; tries < 500 && !LiveMembers(g).empty(); ++tries) {
            const timespec pause{0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        if (!LiveMembers(g).empty()) alive.insert(g);
    }
    return alive;
}

// Each row is run where checks get a PID namespace of their own (where the
// kernel allows one) and where no namespace can be made.
TEST(ValidateContainment, MisbehavingPluginsNeverPassTheirFactoryAndLeaveNothingBehind) {
    struct Case {
        const char* misbehaviour;
        std::vector<std::string> options;
        int exitCode;
        const char* verdict;  // a line of validate's output, as a regex
        bool deceives;        // the factory check must not pass
    };
    const std::string timeout = "1500";
    const Case cases[] = {
        {"pass_and_exit",
         {},
         2,
         "\nCRASH factory: the plug-in ended the check's process with exit status 0 before the "
         "check "
         "finished; its report channel held 5 bytes that are not the check's report: "
         "'PASS\\\\x0a'\n",
         true},
        // A frame of the host's shape whose token is not the check's is no report.
        {"forge_report",
         {},
         2,
         "\nCRASH factory: the plug-in ended the check's process with exit status 0 before the "
         "check "
         "finished; its report channel held [0-9]+ bytes that are not the check's report: "
         "'vekcheck-report 0x[0x]+'\\.\\.\\.\n",
         true},
        {"flood_stdout",
         {"--timeout-ms", timeout, "--verbose"},
         2,
         "\nTIMEOUT factory: timed out after 1500 ms\n    standard output, [0-9]+ bytes \\(the "
         "first 65536 bytes kept\\):\n",
         true},
        {"flood_stderr",
         {"--timeout-ms", timeout},
         2,
         "\nTIMEOUT factory: timed out after 1500 ms\n",
         true},
        {"flood_descriptors",
         {"--timeout-ms", timeout},
         2,
         // Ended at the limit, or by a write to a pipe of the check's own it had closed.
         "\n(TIMEOUT factory: timed out after 1500 ms|CRASH factory: killed by signal 13 "
         "\\(SIGPIPE\\)); its report "
         "channel "
         "held [0-9]+ bytes that are not the check's report: 'xxxx",
         true},
        {"fork_linger",
         {},
         2,
         "\nFAIL factory: a process the plug-in started outlived the check; it was killed\n",
         true},
        // Gone to sessions of their own, their descriptors closed: still found.
        {"setsid_linger",
         {},
         2,
         "\nFAIL factory: a process the plug-in started outlived the check; it was killed\n",
         true},
        // A stop is noticed and ended at once.
        {"stop_self",
         {},
         1,
         "\nCRASH param-table: stopped by signal 19 \\(SIGSTOP\\), and killed\n",
         false},
        // The parent is hidden by the namespace; without one, validate is continued.
        {"stop_parent", {}, 0, "\n27 passed, 0 failed\n", false},
        // In validate's own process: a CRASH, the rest skipped, and the tally.
        {"underscore_exit",
         {"--in-process"},
         1,
         "\nCRASH param-table: the plug-in ended the process in Create: it called _exit or "
         "exit_group with status "
         "0\n(SKIP [^\n]*\n)+4 passed, 0 failed, 1 crashed, 22 skipped\n",
         false},
        {"crash_event",
         {"--in-process"},
         1,
         "\nCRASH custom-static: the plug-in crashed: SIGSEGV at "
         "libMisbehaving_crash_event\\.so\\+0x[0-9a-f]+\n",
         false},
        {"alloc_beyond", {"--memory-limit-mib", "512"}, 2, "\nFAIL factory: [^\n]*bad_alloc", true},
        // Its files stay in the check's scratch folder, and the watch names them.
        {"chdir_write",
         {},
         1,
         "\nFAIL plugin-files: the plug-in wrote [^\n]*misbehaviour-was-here\\.txt",
         false},
        {"print_stdout",
         {"--verbose"},
         0,
         "\nPASS factory: [^\n]*\n    standard output, 41 bytes:\n      the misbehaving plug-in's "
         "factory speaks\n",
         false},
        {"crash_event",
         {},
         1,
         "\nCRASH custom-static: (killed by signal 11 \\(SIGSEGV\\)|[^\n]*exit status)",
         false},
    };
    const std::string caller = NewFolder("caller");
    const std::string temporary = NewFolder("tmp");
    const std::string record = NewFolder("record") + "/processes";
    // A file of vekhost's caller that vekhost inherits open: nothing the
    // plug-in writes to "every descriptor" may reach it.
    const std::string callersFile =
        std::filesystem::path(record).parent_path().string() + "/callers-file";
    const int callersDescriptor = open(callersFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(callersDescriptor, 0);
    setenv("TMPDIR", temporary.c_str(), 1);
    setenv("VEK_MISBEHAVIOUR_RECORD", record.c_str(), 1);
    for (const bool withoutNamespaces : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.misbehaviour) +
                         (withoutNamespaces ? ", without namespaces" : ""));
            // A sanitizer's shadow memory leaves no room for an address-space limit.
            if (kUnderSanitizer && std::string(c.misbehaviour) == "alloc_beyond") continue;
            const bool inProcess = !c.options.empty() && c.options[0] == "--in-process";
            // The sanitizer takes a crash or an exit in the plug-in's frames for its own.
            if (kUnderSanitizer && inProcess) continue;
            std::filesystem::remove(record);
            std::vector<std::string> arguments = {"validate",
                                                  MisbehavingPluginPath(c.misbehaviour)};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            const VekhostResult run = withoutNamespaces
                                          ? RunVekhostWithoutNamespacesIn(caller, arguments)
                                          : RunVekhostIn(caller, arguments);

            EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
            EXPECT_THAT(run.out, ContainsRegex(c.verdict)) << run.out;
            if (c.deceives) {
                EXPECT_THAT(run.out, Not(HasSubstr("\nPASS factory"))) << run.out;
            }
            // Three streams of 64 KiB at most under --verbose, and the lines of 27 checks.
            EXPECT_LT(run.out.size(), 256u * 1024u);
            EXPECT_LT(run.err.size(), 4096u) << run.err;
            // In process, the record names validate's own group, which is this test's.
            if (!inProcess) {
                EXPECT_THAT(GroupsLeftAlive(record), ::testing::IsEmpty());
            }
            EXPECT_THAT(Entries(caller), ::testing::IsEmpty());
            EXPECT_THAT(Entries(temporary), ::testing::IsEmpty());
            EXPECT_EQ(std::filesystem::file_size(callersFile), 0u);
            for (const std::string& folder : {caller, temporary})
                for (const std::string& name : Entries(folder))
                    std::filesystem::remove_all(folder + "/" + name);
        }
    close(callersDescriptor);
    unsetenv("VEK_MISBEHAVIOUR_RECORD");
    unsetenv("TMPDIR");
    for (const std::string& folder :
         {caller, temporary, std::filesystem::path(record).parent_path().string()})
        std::filesystem::remove_all(folder);
}

// The numbers of the record's lines, in order: the check's own process
// first, then those it started.
std::vector<long> RecordedProcesses(const std::string& record) {
    std::vector<long> pids;
    std::ifstream lines(record);
    long pid = 0, group = 0;
    while (lines >> pid >> group) pids.push_back(pid);
    return pids;
}

bool Alive(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    return line.substr(line.rfind(')') + 2, 1) != "Z";
}

// Waits up to 20 s for the condition (a loaded machine under a sanitizer
// is slow to start a check); true once it holds.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (condition()) return true;
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return condition();
}

// validate killed while a check hangs, having started three processes in
// sessions of their own: its scratch root goes, and so does the check.
TEST(ValidateContainment, AKilledValidatorLeavesNoScratchRootAndNoCheckBehind) {
    const std::string temporary = NewFolder("killed-tmp");
    const std::string record = NewFolder("killed-record") + "/processes";
    for (const bool withoutNamespaces : {false, true}) {
        for (const int signal : {SIGTERM, SIGKILL}) {
            SCOPED_TRACE(std::string(strsignal(signal)) +
                         (withoutNamespaces ? ", without namespaces" : ""));
            std::filesystem::remove(record);
            std::vector<std::string> texts = {VEKHOST_PATH, "validate",
                                              MisbehavingPluginPath("setsid_hang")};
            if (withoutNamespaces) texts.insert(texts.begin(), WITHOUT_NAMESPACES_PATH);
            std::vector<char*> argv;
            for (std::string& text : texts) argv.push_back(text.data());
            argv.push_back(nullptr);
            const pid_t validate = fork();
            if (validate == 0) {
                const int null = open("/dev/null", O_RDWR);
                for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
                setenv("TMPDIR", temporary.c_str(), 1);
                setenv("VEK_MISBEHAVIOUR_RECORD", record.c_str(), 1);
                execv(argv[0], argv.data());
                _exit(127);
            }
            ASSERT_GT(validate, 0);
            // The check and the three it started have begun.
            EXPECT_TRUE(Eventually([&] { return RecordedProcesses(record).size() == 4; }));
            EXPECT_FALSE(Entries(temporary).empty());
            kill(validate, signal);
            int status = 0;
            ASSERT_EQ(waitpid(validate, &status, 0), validate);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;

            EXPECT_TRUE(Eventually([&] { return Entries(temporary).empty(); }));
            const std::vector<long> processes = RecordedProcesses(record);
            ASSERT_FALSE(processes.empty());
            EXPECT_TRUE(Eventually([&] { return !Alive(processes[0]); }))
                << "the check " << processes[0];
            // Without a namespace and killed outright, validate cannot end what
            // the check moved out of its reach: they are this test's to end.
            const bool reachable = !(withoutNamespaces && signal == SIGKILL);
            for (std::size_t i = 1; i < processes.size(); ++i) {
                if (reachable) {
                    EXPECT_TRUE(Eventually([&] { return !Alive(processes[i]); })) << processes[i];
                }
                kill(static_cast<pid_t>(processes[i]), SIGKILL);
            }
        }
    }
    std::filesystem::remove_all(temporary);
    std::filesystem::remove_all(std::filesystem::path(record).parent_path());
}

}  // namespace
