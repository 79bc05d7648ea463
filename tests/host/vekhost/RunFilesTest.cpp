// What a run reads and what it writes: an output that is an input by its
// identity, one a writer would block on, or a value that would save a line
// of its own is refused before anything runs; what the run makes gets its
// own permissions, whatever umask the plug-in set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs vekhost on copies of the showroom map, its parameter file and a plug-in, and checks which
// outputs it refuses, which it writes and with what permissions. The fixture fills a fresh folder
// before each test and keeps the copied map and parameter text, so a test can run the program and
// then compare the files on disk with what they held before. The refusal test relies on that
// comparison; the other two look at the files a run leaves behind.
class RunFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(ExamplePath("showroom.map"), dir.Path("copy.map"));
        fs::copy_file(ExamplePath("showroom.params"), dir.Path("p.params"));
        fs::copy_file(FaultPluginPath("dynamic_ok"), dir.Path("plugin.so"));
        // Two further names for copy.map. The hard link shares its inode and the symlink resolves
        // to it, so comparing path strings would take both for different files.
        fs::create_hard_link(dir.Path("copy.map"), dir.Path("link.map"));
        fs::create_symlink(dir.Path("copy.map"), dir.Path("alias.map"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the FIFO cases never
        // run against a missing path.
        ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
        map = TempDir::Read(dir.Path("copy.map"));
        params = TempDir::Read(dir.Path("p.params"));
    }

    TempDir dir;
    std::string map;
    std::string params;
};

TEST_F(RunFiles, RefusesBeforeAnythingRunsAndTheInputsStay) {
    const struct Case {
        const char* label;
        std::vector<std::string> arguments;  // after "run @dir/copy.map"
        // A part of standard error, looked for after "@dir/" is expanded.
        const char* message;
    } cases[] = {
        {"--svg names the map",
         {"--svg", "@dir/copy.map"},
         "--svg @dir/copy.map: is the map @dir/copy.map; an output never replaces an input"},
        {"--html names the map by its second name",
         {"--html", "@dir/link.map"},
         "--html @dir/link.map: is the map @dir/copy.map"},
        {"--save names the map through a link",
         {"--save=@dir/alias.map"},
         "--save @dir/alias.map: is the map @dir/copy.map"},
        {"the module's file is the parameter file",
         {"--params", "@dir/p.params", "--autosave", "@dir/p.params"},
         "the module's file @dir/p.params: is the parameter file @dir/p.params"},
        {"--svg names the plug-in",
         {"--plugin", "@dir/plugin.so", "--svg", "@dir/plugin.so"},
         "--svg @dir/plugin.so: is the plug-in @dir/plugin.so"},
        {"a line break in --set would save a line of its own",
         {"--set", "shader=a\nradius = 999", "--save=@dir/injected.txt"},
         "may not hold a line break (CR or LF)"},
        // Opened, each would wait for a reader for ever.
        {"--svg is a FIFO",
         {"--svg", "@dir/fifo"},
         "@dir/fifo: is not a regular file or a terminal"},
        {"--html is a FIFO",
         {"--html", "@dir/fifo"},
         "@dir/fifo: is not a regular file or a terminal"},
        {"--plugin is a FIFO", {"--plugin", "@dir/fifo"}, "@dir/fifo: is not a regular file"},
        {"--save is a folder", {"--save=@dir/"}, "is a folder"},
    };
    // The cases share one folder, so the inputs are compared after each run: damage is then
    // reported under the label of the case that did it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments{"run", dir.Path("copy.map")};
        // The placeholder may stand inside an argument, as in --save=@dir/alias.map, not just at
        // its start.
        for (const std::string& argument : c.arguments) arguments.push_back(dir.Expand(argument));
        const VekhostResult run = RunVekhost(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, HasSubstr(dir.Expand(c.message)));
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(TempDir::Read(dir.Path("copy.map")), map);
        EXPECT_EQ(TempDir::Read(dir.Path("p.params")), params);
        EXPECT_FALSE(TempDir::Exists(dir.Path("injected.txt")));
    }
    // A writer that renames a new file over the link would leave copy.map intact and pass the
    // comparisons above, but the link would have become a regular file.
    EXPECT_TRUE(fs::is_symlink(dir.Path("alias.map")));
}

// An output that names nothing yet, or another file, is written as before.
TEST_F(RunFiles, OutputsBesideTheInputsAreWritten) {
    const VekhostResult run =
        RunVekhost({"run", dir.Path("copy.map"), "--svg", dir.Path("plan.svg"),
                    "--save=" + dir.Path("saved.txt"), "--autosave", dir.Path("own.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(TempDir::Exists(dir.Path("plan.svg")));
    EXPECT_TRUE(TempDir::Exists(dir.Path("saved.txt")));
}

TEST_F(RunFiles, FilesTheRunMakesGetTheirOwnModeWhateverUmaskThePluginSet) {
    // Made before the run with a mode other than 0644, so that keeping the old mode can be told
    // from setting the default one.
    TempDir::Write(dir.Path("private.txt"), "an earlier save\n");
    ::chmod(dir.Path("private.txt").c_str(), 0600);
    const VekhostResult run = RunVekhost(
        {"run", dir.Path("copy.map"), "--plugin", MisbehavingPluginPath("umask_all"), "--svg",
         dir.Path("plan.svg"), "--html", dir.Path("page.html"), "--save=" + dir.Path("saved.txt"),
         "--autosave", dir.Path("private.txt"), "--backup"});
    // Status 2 would mean the run was refused or left no report, so there would be no modes worth
    // checking. Other statuses pass, since the result of the run is not under test here.
    ASSERT_NE(run.exitCode, 2) << run.err;
    const struct {
        const char* name;
        fs::perms mode;
    } made[] = {{"plan.svg", fs::perms(0644)},
                {"page.html", fs::perms(0644)},
                {"saved.txt", fs::perms(0644)},
                {"private.txt", fs::perms(0600)}};  // a file written over keeps its own
    for (const auto& file : made) {
        SCOPED_TRACE(file.name);
        // The mask drops the set-id and sticky bits. A missing file fails here too: its
        // permissions are perms::unknown, which masks to 0777, and no row expects that.
        EXPECT_EQ(fs::status(dir.Path(file.name)).permissions() & fs::perms::all, file.mode);
    }
}

}  // namespace
