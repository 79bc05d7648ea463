// The readers take regular files only, and no more of them than the limit:
// what a mistyped path or an oversized file gets instead of a read.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "common/ReadWholeFile.h"
#include "mapfile/MapParser.h"
#include "params/ParamFile.h"

namespace {

using vekHost::kBytesPerMiB;
using vekHost::ReadWholeFile;

TEST(HostReadWholeFile, HoldsAFileToTheLimit) {
    TempDir dir;
    const std::string path = dir.Path("ten.map");
    TempDir::Write(path, "0123456789");
    struct Case {
        std::size_t limit;
        bool ok;
        std::string error;
    };
    const std::string tooLarge = path + ": is larger than the input limit of ";
    for (const Case& c : {Case{10, true, ""}, Case{100, true, ""},
                          Case{9, false, tooLarge + "9 bytes (--max-input-mib raises it)"},
                          Case{0, false, tooLarge + "0 bytes (--max-input-mib raises it)"}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        std::string contents = "stale";
        std::string error;
        EXPECT_EQ(ReadWholeFile(path, &contents, &error, c.limit), c.ok);
        EXPECT_EQ(contents, c.ok ? "0123456789" : "");
        EXPECT_EQ(error, c.error);
    }
}

// The size is looked at before a byte is read: a file far past the limit,
// sparse here, fails at once and is never held.
TEST(HostReadWholeFile, LargerThanTheDefaultLimitFailsBeforeReading) {
    TempDir dir;
    const std::string path = dir.Path("huge.map");
    TempDir::Write(path, "");
    std::filesystem::resize_file(path, vekHost::kDefaultInputLimitBytes + 1);
    const std::string expected =
        path + ": is larger than the input limit of 256 MiB (--max-input-mib raises it)";
    EXPECT_EQ(vekHost::ParseMapFile(path).error, expected);
    EXPECT_EQ(vekHost::ReadParamFile(path).error, expected);
    EXPECT_EQ(vekHost::ParseMapFile(path, 3 * kBytesPerMiB).error,
              path + ": is larger than the input limit of 3 MiB (--max-input-mib raises it)");
}

TEST(HostReadWholeFile, AFolderIsNamedAsOne) {
    TempDir dir;
    std::string contents;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(dir.path(), &contents, &error));
    EXPECT_EQ(error, dir.path() + ": is a folder");
    EXPECT_EQ(vekHost::ReadParamFile(dir.path()).error, dir.path() + ": is a folder");
}

}  // namespace
