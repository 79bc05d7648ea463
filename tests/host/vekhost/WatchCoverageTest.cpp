// What the watch of the plug-in's own calls sees of ordinary author code,
// natively: vekhost validate and run on the plug-ins of
// tests/fixture-plugins/WatchedActsPlugin.cpp. The C library's other heap entry
// points and the functions that hand out a block, files written through
// libstdc++, mkstemp, tmpfile or a system call, a folder made outside the
// scratch folder and a free of the engine's own records are named; correct
// code that grows a buffer through getline or reallocarray passes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

std::string ActPluginPath(const std::string& act) {
    return std::string(FAULT_PLUGIN_DIR) + "/" + WATCHED_ACT_PLUGIN_PREFIX + act +
           FAULT_PLUGIN_SUFFIX;
}

TEST(WatchCoverage, ValidateNamesWhatOrdinaryAuthorCodeDoesAndPassesWhatItDoesRight) {
    struct Case {
        const char* act;
        int exitCode;
        std::string verdict;  // a part of validate's output, as a regex
    };
    const std::string takenAt =
        " still live after its class object was deleted: 1 of [0-9]+ bytes taken at [^\n]* in ";
    const Case cases[] = {
        {"aligned_alloc_kept", 1,
         "\nFAIL plugin-heap: 1 heap block of the plug-in's own \\(192 bytes\\)" + takenAt +
             "libWatchedAct_aligned_alloc_kept"},
        {"posix_memalign_kept", 1,
         "\nFAIL plugin-heap: 1 heap block of the plug-in's own \\(96 bytes\\)" + takenAt +
             "libWatchedAct_posix_memalign_kept"},
        {"stream_write", 1,
         "\nFAIL plugin-files: the plug-in wrote [^\n]*watched-act-notes\\.txt \\("},
        {"mkstemp_write", 1,
         "\nFAIL plugin-files: the plug-in wrote watched-act-[A-Za-z0-9]{6} \\(mkstemp from "},
        {"tmpfile_write", 1,
         "\nFAIL plugin-files: the plug-in wrote an unnamed temporary file \\(tmpfile from "},
        {"syscall_write", 1,
         "\nFAIL plugin-files: the plug-in wrote /[^\n]*/watched-act-raw\\.txt \\(a file made "
         "while it ran, by no "
         "call of its own the watch sees"},
        {"mkdir_outside", 1,
         "\nFAIL plugin-files: the plug-in wrote \\.\\./watched-act-folder \\(mkdir from "},
        {"free_projector", 1,
         "\nFAIL plugin-heap: bad free: free\\(0x[0-9a-f]+\\) from [^\n]*: it is the engine's "
         "projector record, "
         "handed out by vekQWorld_AllocateProj; refused, not passed to the heap\n"},
        {"free_shader_handle", 1,
         "\nFAIL plugin-heap: bad free: free\\(0x[0-9a-f]+\\) from [^\n]*: it is a shader handle "
         "of the engine's, "
         "handed out by vekQShader_CreateShader; refused"},
        {"getline_grows", 0, "\nPASS plugin-heap\n"},
        {"reallocarray_grows", 0, "\nPASS plugin-heap\n"},
        {"library_blocks_freed", 0, "\nPASS plugin-heap\nPASS plugin-files\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        const VekhostResult run = RunVekhost({"validate", ActPluginPath(c.act)});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_THAT(run.out, ContainsRegex(c.verdict)) << run.out;
    }
}

// The module's folder is the plug-in's to read, not to write: a copy of
// the plug-in in a folder of the test's own writes beside itself.
TEST(WatchCoverage, ValidateNamesAFileWrittenBesideTheModuleByASystemCall) {
    TempDir dir;
    const std::string copy = dir.Path("libWatchedAct_beside_module_write.so");
    std::filesystem::copy_file(ActPluginPath("beside_module_write"), copy);
    const VekhostResult run = RunVekhost({"validate", copy});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // Made by the first check that loads it, changed by each after.
    EXPECT_THAT(
        run.out,
        HasSubstr("\nFAIL plugin-files: the plug-in wrote " + dir.Path("watched-act-beside.txt") +
                  " (a file changed while it ran, by no call of its own the watch sees"));
}

TEST(WatchCoverage, RunNamesWhatTheWatchSeesAndEndsCleanOnCorrectCode) {
    struct Case {
        const char* act;
        int exitCode;
        std::string report;  // a part of run's report, as a regex
    };
    const Case cases[] = {
        // Freed into glibc, the record ended the run with its abort (status 134) at the world's reset.
        {"free_projector", 1,
         "bad free: free\\(0x[0-9a-f]+\\) from [^\n]*: it is the engine's projector record, handed "
         "out by "
         "vekQWorld_AllocateProj; refused, not passed to the heap"},
        // The working folder holds the autosave, so it is one of run's folders.
        {"syscall_write", 1,
         "the plug-in wrote /[^\n]*/watched-act-raw\\.txt \\(a file made while it ran, by no call "
         "of its own"},
        {"stream_write", 1, "the plug-in wrote [^\n]*watched-act-notes\\.txt \\("},
        {"getline_grows", 0, "\nresult: clean\n"},
        {"reallocarray_grows", 0, "\nresult: clean\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        TempDir dir;
        const VekhostResult run =
            RunVekhostIn(dir.path(), {"run", ExamplePath("showroom.map"), "--plugin",
                                      ActPluginPath(c.act), "--autosave", "auto.txt"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_THAT(run.out, ContainsRegex(c.report)) << run.out;
    }
}

// The map's folder is not the plug-in's: other programs may write there
// while it runs, so a file made there unseen is told on standard error and
// does not fail the run, while the same file beside the autosave does.
TEST(WatchCoverage, RunTellsUnseenWritesOutsideTheModulesFoldersWithoutFailing) {
    TempDir mapFolder;
    TempDir moduleFolder;
    const std::string map = mapFolder.Path("showroom.map");
    std::filesystem::copy_file(ExamplePath("showroom.map"), map);
    const VekhostResult run =
        RunVekhostIn(mapFolder.path(), {"run", map, "--plugin", ActPluginPath("syscall_write"),
                                        "--autosave", moduleFolder.Path("auto.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("\nresult: clean\n"));
    EXPECT_THAT(run.err,
                ContainsRegex(
                    "warning: the plug-in wrote /[^\n]*/watched-act-raw\\.txt \\(a file made while "
                    "it ran[^\n]*, unless another program wrote it meanwhile"));
}

}  // namespace
