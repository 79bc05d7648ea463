// vekhost run --html: a page that cannot be written fails the run and says
// which; what the page shows is tested in a browser (explore_page_test.py).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::HasSubstr;

TEST(RunPage, APageThatCannotBeWrittenFailsTheRunAfterTheReport) {
    TempDir dir;
    const std::string page = dir.Path("no-such-folder/run.html");
    const VekhostResult run = RunVekhost(
        {"run", ExamplePath("showroom.map"), "--html", page, "--autosave", dir.Path("omni2.txt")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.out, HasSubstr("result: FAILED: cannot write the page " + page));
}

}  // namespace
