// The autosave round trip through the host: what a run saves, a later run
// reads back as its --params and saves again unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::HasSubstr;

TEST(RunAutosave, SavedParametersReadBackToTheSameValues) {
    TempDir dir;
    const std::string autosave = dir.Path("omni2.txt");
    const std::string map = ExamplePath("showroom.map");

    // A bare --save, followed by another option, saves to the module's own
    // file; --set comes after the file and wins.
    VekhostResult first =
        RunVekhost({"run", map, "--params", ExamplePath("showroom.params"), "--set", "radius=300.5",
                    "--set", "color=0x80FF0000", "--autosave", autosave, "--save", "--backup"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("save: " + autosave + " written"));
    const std::string saved = TempDir::Read(autosave);
    EXPECT_THAT(saved, HasSubstr("\nmodule = showroom\n"));
    EXPECT_THAT(saved, HasSubstr("\nradius = 300.50000\n"));
    EXPECT_THAT(saved, HasSubstr("\ncolor = 128 255 0 0\n"));
    std::size_t backups = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir.path()))
        if (item.path().filename().string().rfind("omni2.txt.", 0) == 0) ++backups;
    EXPECT_EQ(backups, 1u);

    const std::string again = dir.Path("again.txt");
    VekhostResult second = RunVekhost({"run", map, "--params", autosave, "--autosave",
                                       dir.Path("unused.txt"), "--save=" + again, "--json"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(TempDir::Read(again), saved);
    const nlohmann::json report = nlohmann::json::parse(second.out);
    EXPECT_EQ(report["projectors"][0]["radius"], 300.5);
    EXPECT_EQ(report["projectors"][0]["color"], "0x80FF0000");
    EXPECT_FALSE(TempDir::Exists(dir.Path("unused.txt")));
}

TEST(RunAutosave, FailedSaveOrBackupFailsTheRunAndSaysWhy) {
    TempDir dir;
    const struct {
        std::vector<std::string> options;
        std::string failure;
    } cases[] = {
        {{"--save=" + dir.Path("no-such-folder/omni2.txt")},
         "Save to " + dir.Path("no-such-folder/omni2.txt") + " failed: No such file or directory"},
        {{"--save=/dev/full"}, "Save to /dev/full failed: No space left on device"},
        // Nothing saved first, so there is no file to back up.
        {{"--autosave", dir.Path("absent.txt"), "--backup"},
         "Backup of " + dir.Path("absent.txt") + " failed: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        std::vector<std::string> arguments = {"run", ExamplePath("showroom.map")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const VekhostResult run = RunVekhost(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.out, HasSubstr("FAILED: " + c.failure + "\n"));
    }
}

}  // namespace
