// The watch of the plug-in's own calls end to end, natively: validate's
// check children name a malloc block never freed by its size and caller,
// and fail a backup whose month is unpadded whatever today's date; run
// names the same block as a problem; --no-watch leaves both unjudged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(Watch, ValidateNamesTheMallocBlockNeverFreedByItsSizeAndCaller) {
    const VekhostResult run = RunVekhost({"validate", FaultPluginPath("entity_malloc_kept")});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_THAT(
        run.out,
        ContainsRegex(
            "\nFAIL plugin-heap: 200 heap blocks of the plug-in's own \\(3200 bytes\\) "
            "still live after its class object was deleted: 200 of 16 bytes taken at "
            "[^\n]*CreateCustomStatic[^\n]*\\+0x[0-9a-f]+ in [^\n]*Fault_entity_malloc_kept"));

    const VekhostResult unwatched =
        RunVekhost({"validate", FaultPluginPath("entity_malloc_kept"), "--no-watch"});
    EXPECT_EQ(unwatched.exitCode, 0) << unwatched.out << unwatched.err;
    EXPECT_THAT(unwatched.out, HasSubstr("\nPASS plugin-heap: not watched (--no-watch)\n"));
}

// 1 January is among the times the host sets through the plug-in's clock,
// so "%d" for the month is caught in December too.
TEST(Watch, BackupNameFailsAnUnpaddedMonthOnAnyDayOfTheYear) {
    const VekhostResult run = RunVekhost({"validate", FaultPluginPath("backup_month_unpadded")});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_THAT(
        run.out,
        HasSubstr("\nFAIL backup-name: at 1.1.2004 00:00:00 (set through the plug-in's clock) the "
                  "backup is named 'vekcheck-backup.txt.2004y1m01d_00_00_00' where it must be "
                  "'vekcheck-backup.txt.2004y01m01d_00_00_00'"));
}

TEST(Watch, RunNamesTheLeakedBlocksAsAProblem) {
    const std::vector<std::string> arguments = {"run", ExamplePath("showroom.map"), "--plugin",
                                                FaultPluginPath("entity_malloc_kept")};
    const VekhostResult run = RunVekhost(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_THAT(
        run.out,
        ContainsRegex(
            "heap blocks of the plug-in's own \\([0-9]+ bytes\\) still live after its "
            "class object was deleted: [0-9]+ of 16 bytes taken at [^\n]*CreateCustomStatic"));

    std::vector<std::string> unwatched = arguments;
    unwatched.push_back("--no-watch");
    const VekhostResult plain = RunVekhost(unwatched);
    EXPECT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    EXPECT_THAT(plain.out, Not(HasSubstr("heap blocks of the plug-in's own")));
}

}  // namespace
