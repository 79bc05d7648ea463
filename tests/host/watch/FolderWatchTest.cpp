// The folders' listings before and after, compared, and what of their
// changes is the plug-in's unseen write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "watch/FolderWatch.h"
#include "watch/WatchFindings.h"

namespace {

using ::testing::HasSubstr;
using vekWatch::FolderChange;

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Describe(const std::vector<FolderChange>& changes, const std::string& root) {
    std::string text;
    for (const FolderChange& change : changes) {
        const char* kind = change.kind == FolderChange::Kind::kMade      ? "made"
                           : change.kind == FolderChange::Kind::kChanged ? "changed"
                                                                         : "removed";
        text += std::string(kind) + (change.folder ? " folder " : " ") +
                change.path.substr(root.size() + 1) + "; ";
    }
    return text;
}

TEST(FolderWatch, TellsMadeChangedRemovedAndReplacedEntriesDeepOrOneLevel) {
    TempDir dir;
    Write(dir.Path("kept.txt"), "kept");
    Write(dir.Path("grown.txt"), "a");
    Write(dir.Path("gone.txt"), "gone");
    Write(dir.Path("swapped.txt"), "same");
    std::filesystem::create_directory(dir.Path("inner"));
    vekWatch::FolderSnapshot deep;
    deep.Add(dir.path(), true);
    vekWatch::FolderSnapshot shallow;
    shallow.Add(dir.path(), false);

    Write(dir.Path("grown.txt"), "ab");
    std::filesystem::remove(dir.Path("gone.txt"));
    // Replaced by rename with the same size and time: only the identity differs.
    const auto time = std::filesystem::last_write_time(dir.Path("swapped.txt"));
    Write(dir.Path("swap.tmp"), "same");
    std::filesystem::last_write_time(dir.Path("swap.tmp"), time);
    std::filesystem::rename(dir.Path("swap.tmp"), dir.Path("swapped.txt"));
    Write(dir.Path("inner/new.txt"), "new");
    std::filesystem::create_directory(dir.Path("made"));

    EXPECT_EQ(Describe(deep.Changes(), dir.path()),
              "removed gone.txt; changed grown.txt; made inner/new.txt; made folder made; changed "
              "swapped.txt; ");
    EXPECT_EQ(Describe(shallow.Changes(), dir.path()),
              "removed gone.txt; changed grown.txt; made folder made; changed swapped.txt; ");
}

TEST(FolderWatch, UnseenWritesLeaveOutTheAllowedNamesTheirBackupsAndWhatARecordedCallNamed) {
    const std::vector<FolderChange> changes = {
        {"/data/omni2.txt", FolderChange::Kind::kChanged, false},
        {"/data/omni2.txt.2003y11m06d_10_05_55", FolderChange::Kind::kMade, false},
        {"/data/seen.log", FolderChange::Kind::kMade, false},
        {"/data/cache", FolderChange::Kind::kMade, true},
        {"/data/cache/a", FolderChange::Kind::kMade, false},
        {"/data/cache/b", FolderChange::Kind::kMade, false},
        {"/data/notes.txt", FolderChange::Kind::kRemoved, false},
        {"/data/relative.log", FolderChange::Kind::kMade, false},
    };
    const std::vector<vekWatch::FileUse> files = {
        {"fopen(\"w\")", "/data/seen.log", true, "here"},
        {"fopen(\"r\")", "/data/notes.txt", false, "here"},  // a read explains no removal
        // Named relative to the folder the plug-in was in then, which need not be this one.
        {"fopen(\"w\")", "relative.log", true, "here", "/data/relative.log"},
    };
    const std::vector<std::string> unseen =
        vekWatch::UnseenWriteFindings(changes, files, {"/data/omni2.txt"});
    ASSERT_EQ(unseen.size(), 2u);
    EXPECT_THAT(unseen[0],
                HasSubstr("the plug-in wrote /data/cache (a folder made while it ran, by no call"));
    EXPECT_THAT(unseen[1],
                HasSubstr("the plug-in wrote /data/notes.txt (a file removed while it ran"));
}

}  // namespace
