// The parts of vekhost a person meets beside its options: where a named
// plug-in is looked for, the loader's reason when it cannot be loaded, and
// the progress line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/HostPlatform.h"
#include "vekhost/cli/PluginLocation.h"
#include "vekhost/cli/ProgressLine.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vekHostPlatform::LibraryFileName;

// The order of the candidates matters as much as their text: the name as given, then the same name
// in vekhost's folder, then there with its last part turned into a library file name. A folder in
// the name, such as plugins/, is kept.
TEST(PluginLocation, RelativeNamesAreAlsoTriedBesideVekhostWithTheLibraryFileName) {
    EXPECT_THAT(vekHost::PluginCandidates("cusOmni2", "/opt/vek/"),
                ElementsAre("cusOmni2", "/opt/vek/cusOmni2", "/opt/vek/" + LibraryFileName("cusOmni2")));
    EXPECT_THAT(vekHost::PluginCandidates("plugins/Spot", "/opt/vek/"),
                ElementsAre("plugins/Spot", "/opt/vek/plugins/Spot",
                            "/opt/vek/plugins/" + LibraryFileName("Spot")));
    // Built from the running program's folder so that the path is absolute on each platform; such
    // a path gets no further candidates.
    const std::string absolute = vekHostPlatform::ExecutableFolder() + "none";
    EXPECT_THAT(vekHost::PluginCandidates(absolute, "/opt/vek/"), ElementsAre(absolute));
    // Nothing found: the name as given, for the loader's error to name.
    EXPECT_EQ(vekHost::LocatePlugin("no-such-plugin"), "no-such-plugin");
    // An empty name stands for the default plug-in, cusOmni2, in the executable's own folder.
    EXPECT_EQ(vekHost::LocatePlugin(""),
              vekHostPlatform::ExecutableFolder() + LibraryFileName("cusOmni2"));
}

TEST(HostPlatform, LoaderErrorIsInWords) {
    std::string error;
    EXPECT_EQ(vekHostPlatform::OpenLibrary("no-such-library-here", &error), nullptr);
#ifdef _WIN32
    // MatchesRegex has to match the whole string, so the text must start with a word character and
    // end with the number.
    EXPECT_THAT(error, testing::MatchesRegex("\\w.* \\(error 126\\)"));
#else
    EXPECT_THAT(error, HasSubstr("No such file"));
#endif
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A large block freed after a prepared heap is taken again as it is: the
// system clears no fresh pages for it (64 MiB in 4 KiB pages would be
// 16,384 faults). In a child, since the heap stays prepared.
TEST(HostPlatform, PreparedHeapTakesFreedLargeBlocksBackWithoutFreshPages) {
    const vekHostPlatform::ChildOutcome outcome = vekHostPlatform::RunChild(
        [](std::string* message) {
            constexpr std::size_t kBlock = std::size_t{64} << 20;
            vekHostPlatform::PrepareHeapForLargeRun(4 * kBlock);
            // The counter only grows over the life of the process, so each round takes the
            // difference around its own work.
            const auto faults = [] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                return usage.ru_minflt;
            };
            long fresh = 0;
            for (int round = 0; round < 2; ++round) {
                const long before = faults();
                // Writes through volatile must be carried out; otherwise the compiler could drop
                // stores to a block that is freed unread.
                auto* block = static_cast<volatile char*>(std::malloc(kBlock));
                if (block == nullptr) return 1;
                for (std::size_t at = 0; at < kBlock; at += 4096) block[at] = 1;
                std::free(const_cast<char*>(block));
                // Overwritten by each round, so the second round's count is the one judged. The
                // first may still have to pay for fresh pages.
                fresh = faults() - before;
            }
            *message = std::to_string(fresh);
            // The limit lies far below the 16,384 faults of a fresh block but leaves room for a
            // few unrelated ones.
            return fresh < 1024 ? 0 : 1;
        },
        {}, 60000);
    // The exit code means something only if the child exited, so this is checked first and stops
    // the test.
    ASSERT_EQ(outcome.end, vekHostPlatform::ChildOutcome::End::kExited) << outcome.how;
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output << " faults taking the block again";
}
#endif

// The rewind is needed both to read from the start and to switch the stream from writing to
// reading. Reading runs to the end of the file, after which more may be written.
std::string Written(std::FILE* file) {
    std::string text;
    std::rewind(file);
    // c is an int so that EOF stays distinct from a byte of 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(ProgressLine, DrawnAfterTheMomentRedrawnInPlaceAndErased) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // A delay of zero lets the first step draw at once. The inner block ends the line's life
        // before the file is read, so the erasing is in the text too.
        vekHost::ProgressLine line("drawing 4 frames", 4,
                                   vekHost::ProgressSink{file, std::chrono::milliseconds(0)});
        line.Advance(1);
        line.Advance(4);  // the last step is always drawn
    }
    // The erasing blanks must cover the longest text drawn: "vekhost: drawing 4 frames: 4 of 4
    // (100%)" is 40 characters.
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
        // A total of 0 gives no count or percentage, just the label and dots. The file is still
        // empty here, so the text below is this line's alone, and its 28 blanks match the 28
        // characters shown.
        vekHost::ProgressLine announced("reading big.map", 0, vekHost::ProgressSink{file});
        announced.Show();
    }
    EXPECT_EQ(Written(file), "\rvekhost: reading big.map ...\r" + std::string(28, ' ') + "\r");
    std::fclose(file);
}

}  // namespace
