// The parts of vekhost a person meets beside its options: where a named
// plug-in is looked for, and the progress line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/HostPlatform.h"
#include "vekhost/cli/PluginLocation.h"
#include "vekhost/cli/ProgressLine.h"

namespace {

using ::testing::ElementsAre;
using vekHostPlatform::LibraryFileName;

TEST(PluginLocation, BareNamesAreLookedForBesideVekhostAndPathsAreTakenAsTheyAre) {
    struct Case {
        const char* given;
        std::vector<std::string> candidates;
    };
    const Case cases[] = {
        // Never the working folder for a bare name.
        {"cusOmni2", {"/opt/vek/cusOmni2", "/opt/vek/" + LibraryFileName("cusOmni2")}},
        {"libcusOmni2.so",
         {"/opt/vek/libcusOmni2.so", "/opt/vek/" + LibraryFileName("libcusOmni2.so")}},
        // A separator makes it a path: that file, and no other.
        {"./cusOmni2", {"./cusOmni2"}},
        {"plugins/Spot", {"plugins/Spot"}},
        {"/usr/lib/vek/Spot.so", {"/usr/lib/vek/Spot.so"}},
        {"plugins\\Spot.dll", {"plugins\\Spot.dll"}},
        {"C:Spot.dll", {"C:Spot.dll"}},
    };
    for (const Case& c : cases)
        EXPECT_THAT(vekHost::PluginCandidates(c.given, "/opt/vek/"),
                    ::testing::ElementsAreArray(c.candidates))
            << c.given;
    // vekhost's folder unknown: nowhere to look for a bare name.
    EXPECT_THAT(vekHost::PluginCandidates("cusOmni2", ""), ::testing::IsEmpty());
}

TEST(PluginLocation, ABareNameNeverLoadsFromTheWorkingFolder) {
    const std::string folder = vekHostPlatform::ExecutableFolder();
    // Nothing found: where it was looked for, for the loader's error to name.
    EXPECT_EQ(vekHost::LocatePlugin("no-such-plugin"), folder + "no-such-plugin");
    EXPECT_EQ(vekHost::LocatePlugin("./no-such-plugin"), "./no-such-plugin");
    EXPECT_EQ(vekHost::LocatePlugin(""), folder + LibraryFileName("cusOmni2"));
    // A plug-in planted in the working folder under the name of one beside
    // vekhost is not the one found.
    const std::filesystem::path planted =
        std::filesystem::temp_directory_path() /
        ("vekhost-planted-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(planted);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(planted);
    for (const std::string& name :
         std::vector<std::string>{"cusOmni2", LibraryFileName("cusOmni2")}) {
        { std::ofstream(name) << "not a plug-in"; }
        EXPECT_EQ(vekHost::LocatePlugin(name), folder + LibraryFileName("cusOmni2")) << name;
        EXPECT_EQ(vekHost::LocatePlugin("./" + name), "./" + name);
    }
    std::filesystem::current_path(before);
    std::filesystem::remove_all(planted);
}

std::string Written(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(ProgressLine, DrawnAfterTheMomentRedrawnInPlaceAndErased) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        vekHost::ProgressLine line("drawing 4 frames", 4,
                                   vekHost::ProgressSink{file, std::chrono::milliseconds(0)});
        line.Advance(1);
        line.Advance(4);  // the last step is always drawn
    }
    EXPECT_EQ(Written(file), "\rvekhost: drawing 4 frames: 1 of 4 (25%)"
                             "\rvekhost: drawing 4 frames: 4 of 4 (100%)"
                             "\r" +
                                 std::string(40, ' ') + "\r");
    std::fclose(file);
}

TEST(ProgressLine, WorkWithinTheMomentOrWithoutATerminalWritesNothing) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        vekHost::ProgressLine quick("validating", 2,
                                    vekHost::ProgressSink{file, std::chrono::hours(1)});
        quick.Advance(1);
        quick.Advance(2);
        vekHost::ProgressLine nowhere("reading", 0, vekHost::ProgressSink{nullptr});
        nowhere.Show();
    }
    EXPECT_EQ(Written(file), "");
    {
        vekHost::ProgressLine announced("reading big.map", 0, vekHost::ProgressSink{file});
        announced.Show();
    }
    EXPECT_EQ(Written(file), "\rvekhost: reading big.map ...\r" + std::string(28, ' ') + "\r");
    std::fclose(file);
}

}  // namespace
