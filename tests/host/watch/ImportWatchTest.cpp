// The watch on a probe library: each recorder passes its call on and
// records it, the probe's calls alone, and a bad free is refused.
#include "ProbeCases.h"

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using ::testing::HasSubstr;
using namespace vekWatchTest;

TEST_F(ImportWatch, SeesEachGroupTheProbeImports) {
    EXPECT_TRUE(vekWatch::Sees(vekWatch::Group::kHeap));
    EXPECT_TRUE(vekWatch::Sees(vekWatch::Group::kFiles));
    EXPECT_TRUE(vekWatch::Sees(vekWatch::Group::kClock));
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kHeap), HasSubstr("malloc"));
}

TEST_F(ImportWatch, EachHeapRecorderRecordsTheBlockUntilItIsGivenBack) {
    const auto free = Probe<void(void*)>("ProbeFree");
    const auto remove = Probe<void(void*)>("ProbeDelete");
    const auto removeArray = Probe<void(void*)>("ProbeDeleteArray");
    ExpectEachRecordedUntilGivenBack(
        {
            {"malloc", [] { return Probe<void*(std::size_t)>("ProbeMalloc")(24); }, 24, free},
            {"calloc", [] { return Probe<void*(std::size_t, std::size_t)>("ProbeCalloc")(3, 8); },
             24, free},
            {"realloc of null",
             [] { return Probe<void*(void*, std::size_t)>("ProbeRealloc")(nullptr, 16); }, 16,
             free},
            {"strdup", [] { return Probe<void*(const char*)>("ProbeStrdup")("abc"); }, 4, free},
            {"operator new", [] { return Probe<void*(std::size_t)>("ProbeNew")(40); }, 40, remove},
            {"operator new[]", [] { return Probe<void*(std::size_t)>("ProbeNewArray")(8); }, 8,
             removeArray},
            {"reallocarray of null",
             [] {
                 return Probe<void*(void*, std::size_t, std::size_t)>("ProbeReallocarray")(nullptr,
                                                                                           3, 8);
             },
             24, free},
            {"aligned_alloc",
             [] { return Probe<void*(std::size_t, std::size_t)>("ProbeAlignedAlloc")(64, 128); },
             128, free},
            {"posix_memalign",
             [] { return Probe<void*(std::size_t, std::size_t)>("ProbePosixMemalign")(64, 100); },
             100, free},
            {"memalign",
             [] { return Probe<void*(std::size_t, std::size_t)>("ProbeMemalign")(32, 40); }, 40,
             free},
            {"valloc", [] { return Probe<void*(std::size_t)>("ProbeValloc")(10); }, 10, free},
            {"asprintf", [] { return Probe<void*(int)>("ProbeAsprintf")(12345); }, 6, free},
            {"realpath", [] { return Probe<void*(const char*)>("ProbeRealpath")("/"); }, 2, free},
            {"open_memstream", [] { return Probe<void*(const char*)>("ProbeMemoryStream")("abc"); },
             4, free},
        },
        "libwatchProbe.so");
}

// The C library's realloc inside getline is not the probe's: the block it
// grew is moved in the records, the old one taken back, the new one live.
TEST_F(ImportWatch, GetlineMovesTheBlockItGrows) {
    char line[] = "a line of more than the sixteen bytes the buffer starts with\n";
    std::size_t grown = 0;
    void* buffer = Probe<void*(std::size_t, char*, std::size_t*)>("ProbeGetline")(16, line, &grown);
    ASSERT_NE(buffer, nullptr);
    const std::vector<vekWatch::LiveBlock> live = vekWatch::LiveBlocks();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].address, buffer);
    EXPECT_EQ(live[0].size, grown);
    EXPECT_GT(grown, sizeof line - 1);
    Probe<void(void*)>("ProbeFree")(buffer);
    EXPECT_TRUE(vekWatch::LiveBlocks().empty());
    EXPECT_TRUE(vekWatch::BadFrees().empty());
}

TEST_F(ImportWatch, ABadFreeIsRefusedAndNamedNeverAnAbort) {
    const auto malloc = Probe<void*(std::size_t)>("ProbeMalloc");
    const auto free = Probe<void(void*)>("ProbeFree");
    ExpectEachRefusedAndNamed(
        {
            {"twice",
             [&] {
                 void* b = malloc(16);
                 free(b);
                 free(b);
             },
             "taken that block back already"},
            {"inside a block",
             [&] {
                 char* b = static_cast<char*>(malloc(64));
                 free(b + 8);
                 free(b);
             },
             "points 8 bytes into a block of 64 bytes"},
            // An odd address matches no block's slot, whatever its low bit.
            {"one byte into a block",
             [&] {
                 char* b = static_cast<char*>(malloc(64));
                 free(b + 1);
                 free(b);
             },
             "points 1 bytes into a block of 64 bytes"},
            {"the stack", [] { Probe<void()>("ProbeFreeStack")(); }, "on the stack"},
            {"delete of a freed block",
             [&] {
                 void* b = malloc(16);
                 free(b);
                 Probe<void(void*)>("ProbeDelete")(b);
             },
             "taken that block back already"},
        },
        "libwatchProbe.so");
}

TEST_F(ImportWatch, LeakFindingNamesCountSizesAndCaller) {
    void* a = Probe<void*(std::size_t)>("ProbeMalloc")(16);
    void* b = Probe<void*(std::size_t)>("ProbeMalloc")(48);
    const std::string finding = vekWatch::LeakFinding(vekWatch::LiveBlocks());
    EXPECT_THAT(finding, HasSubstr("2 heap blocks of the plug-in's own (64 bytes)"));
    EXPECT_THAT(finding, HasSubstr("2 of 16 to 48 bytes taken at ProbeMalloc+0x"));
    Probe<void(void*)>("ProbeFree")(a);
    Probe<void(void*)>("ProbeFree")(b);
    EXPECT_EQ(vekWatch::LeakFinding(vekWatch::LiveBlocks()), "");
}

TEST_F(ImportWatch, EachFileRecorderRecordsThePathAndWhetherItWrites) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "vekhost-watch-test";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "file.txt").string();
    const std::string moved = path + ".moved";
    const auto fopen = Probe<int(const char*, const char*)>("ProbeFopen");
    const auto open = Probe<int(const char*, int)>("ProbeOpen");
    ExpectEachFileCallRecorded({
        {"fopen to write", [&] { EXPECT_EQ(fopen(path.c_str(), "wb"), 1); }, "fopen(\"wb\")", true,
         1},
        {"fopen to read", [&] { EXPECT_EQ(fopen(path.c_str(), "rb"), 1); }, "fopen(\"rb\")", false,
         1},
        {"fopen to update", [&] { fopen(path.c_str(), "r+"); }, "fopen(\"r+\")", true, 1},
        {"open to read", [&] { EXPECT_EQ(open(path.c_str(), O_RDONLY), 1); }, "open", false, 1},
        {"open to create", [&] { open(path.c_str(), O_WRONLY | O_CREAT); }, "open", true, 1},
        {"stat", [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeStat")(path.c_str()), 0); }, "stat",
         false, 0},
        {"rename",
         [&] { Probe<int(const char*, const char*)>("ProbeRename")(path.c_str(), moved.c_str()); },
         "rename (from)", true, 0},
        {"unlink", [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeUnlink")(moved.c_str()), 0); },
         "unlink", true, 0},
    });
    std::filesystem::remove_all(folder);
}

TEST_F(ImportWatch, StrayFilesAreThoseBesideTheAllowedNamesAndTheirDotNames) {
    const std::vector<vekWatch::FileUse> files = {
        {"fopen(\"w\")", "/data/omni2.txt", true, "here"},
        {"open", "/data/omni2.txt.2003y11m06d_10_05_55", true, "here"},
        {"open", "/data/omni2.txt.~", true, "here"},
        {"fopen(\"r\")", "/data/other.txt", false, "here"},
        {"fopen(\"w\")", "/data/omni2.txtx", true, "there"},
        {"fopen(\"w\")", "/data/notes.log", true, "there"},
    };
    const std::vector<std::string> stray =
        vekWatch::StrayFileFindings(files, {"/data/omni2.txt", ""});
    ASSERT_EQ(stray.size(), 2u);
    EXPECT_THAT(stray[0], HasSubstr("wrote /data/omni2.txtx (fopen(\"w\") from there)"));
    EXPECT_THAT(stray[1], HasSubstr("/data/notes.log"));
}

TEST_F(ImportWatch, EachClockRecorderCountsAndGivesTheSetTime) {
    ExpectEachClockReadSetAndCounted({
        {"time", [] { return Probe<long long()>("ProbeTime")(); }, kSetSeconds},
        {"localtime_r", [] { return static_cast<long long>(Probe<int()>("ProbeLocalYear")()); },
         2003},
        {"localtime", [] { return static_cast<long long>(Probe<int()>("ProbeLocalMonth")()); }, 11},
        {"gettimeofday", [] { return Probe<long long()>("ProbeTimeOfDay")(); }, kSetSeconds},
        {"clock_gettime", [] { return Probe<long long()>("ProbeClockRealtime")(); }, kSetSeconds},
    });
}

}  // namespace
