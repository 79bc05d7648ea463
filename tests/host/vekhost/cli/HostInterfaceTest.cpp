// The parts of vekhost a person meets beside its options: where a named
// plug-in is looked for, and the progress line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/HostPlatform.h"
#include "vekhost/cli/PluginLocation.h"
#include "vekhost/cli/ProgressLine.h"

namespace {

using ::testing::ElementsAre;
using vekHostPlatform::LibraryFileName;

TEST(PluginLocation, RelativeNamesAreAlsoTriedBesideVekhostWithTheLibraryFileName) {
    EXPECT_THAT(vekHost::PluginCandidates("cusOmni2", "/opt/vek/"),
                ElementsAre("cusOmni2", "/opt/vek/cusOmni2", "/opt/vek/" + LibraryFileName("cusOmni2")));
    EXPECT_THAT(vekHost::PluginCandidates("plugins/Spot", "/opt/vek/"),
                ElementsAre("plugins/Spot", "/opt/vek/plugins/Spot",
                            "/opt/vek/plugins/" + LibraryFileName("Spot")));
    const std::string absolute = vekHostPlatform::ExecutableFolder() + "none";
    EXPECT_THAT(vekHost::PluginCandidates(absolute, "/opt/vek/"), ElementsAre(absolute));
    // Nothing found: the name as given, for the loader's error to name.
    EXPECT_EQ(vekHost::LocatePlugin("no-such-plugin"), "no-such-plugin");
    EXPECT_EQ(vekHost::LocatePlugin(""),
              vekHostPlatform::ExecutableFolder() + LibraryFileName("cusOmni2"));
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
                             "\r" + std::string(40, ' ') + "\r");
    std::fclose(file);
}

TEST(ProgressLine, WorkWithinTheMomentOrWithoutATerminalWritesNothing) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        vekHost::ProgressLine quick("validating", 2, vekHost::ProgressSink{file, std::chrono::hours(1)});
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
