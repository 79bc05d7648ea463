// The watch on a probe library: each recorder passes its call on and
// records it, the probe's calls alone, and a bad free is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/HostPlatform.h"
#include "platform/ImportPatch.h"
#include "watch/ImportWatch.h"
#include "watch/WatchFindings.h"

namespace {

using ::testing::HasSubstr;

template <typename F>
F* Probe(const char* name) {
    static void* library = [] {
        std::string error;
        void* loaded = vekHostPlatform::OpenLibrary(VEK_WATCH_PROBE, &error);
        if (loaded != nullptr) vekWatch::Attach(loaded);
        return loaded;
    }();
    return library == nullptr ? nullptr : reinterpret_cast<F*>(vekHostPlatform::FindSymbol(library, name));
}

class ImportWatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Probe<void()>("ProbeFree"), nullptr) << "the probe library does not load";
        vekWatch::Reset();
    }
    void TearDown() override { vekWatch::Reset(); }
};

TEST_F(ImportWatch, SeesEachGroupTheProbeImports) {
    EXPECT_TRUE(vekWatch::Sees(vekWatch::Group::kHeap));
    EXPECT_TRUE(vekWatch::Sees(vekWatch::Group::kFiles));
    EXPECT_TRUE(vekWatch::Sees(vekWatch::Group::kClock));
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kHeap), HasSubstr("malloc"));
}

struct HeapCase {
    const char* name;
    std::function<void*()> take;
    std::size_t size;
    void (*give)(void*);
};

TEST_F(ImportWatch, EachHeapRecorderRecordsTheBlockUntilItIsGivenBack) {
    const auto free = Probe<void(void*)>("ProbeFree");
    const auto remove = Probe<void(void*)>("ProbeDelete");
    const auto removeArray = Probe<void(void*)>("ProbeDeleteArray");
    const HeapCase cases[] = {
        {"malloc", [] { return Probe<void*(std::size_t)>("ProbeMalloc")(24); }, 24, free},
        {"calloc", [] { return Probe<void*(std::size_t, std::size_t)>("ProbeCalloc")(3, 8); }, 24, free},
        {"realloc of null", [] { return Probe<void*(void*, std::size_t)>("ProbeRealloc")(nullptr, 16); }, 16, free},
        {"strdup", [] { return Probe<void*(const char*)>("ProbeStrdup")("abc"); }, 4, free},
        {"operator new", [] { return Probe<void*(std::size_t)>("ProbeNew")(40); }, 40, remove},
        {"operator new[]", [] { return Probe<void*(std::size_t)>("ProbeNewArray")(8); }, 8, removeArray},
    };
    for (const HeapCase& item : cases) {
        SCOPED_TRACE(item.name);
        void* block = item.take();
        ASSERT_NE(block, nullptr);
        const std::vector<vekWatch::LiveBlock> live = vekWatch::LiveBlocks();
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0].address, block);
        EXPECT_EQ(live[0].size, item.size);
        EXPECT_THAT(vekHostPlatform::DescribeAddress(live[0].caller), HasSubstr("libwatchProbe.so"));
        item.give(block);
        EXPECT_TRUE(vekWatch::LiveBlocks().empty());
        EXPECT_TRUE(vekWatch::BadFrees().empty());
    }
}

TEST_F(ImportWatch, ReallocMovesTheRecordAndTheHostsOwnHeapIsNotSeen) {
    void* block = Probe<void*(std::size_t)>("ProbeMalloc")(8);
    void* grown = Probe<void*(void*, std::size_t)>("ProbeRealloc")(block, 4096);
    ASSERT_EQ(vekWatch::LiveBlocks().size(), 1u);
    EXPECT_EQ(vekWatch::LiveBlocks()[0].address, grown);
    EXPECT_EQ(vekWatch::LiveBlocks()[0].size, 4096u);
    void* hosts = std::malloc(32);
    EXPECT_EQ(vekWatch::LiveBlocks().size(), 1u);
    std::free(hosts);
    Probe<void(void*)>("ProbeFree")(grown);
    EXPECT_TRUE(vekWatch::LiveBlocks().empty());
    EXPECT_TRUE(vekWatch::BadFrees().empty());
}

struct BadFreeCase {
    const char* name;
    std::function<void()> fault;
    const char* why;
};

TEST_F(ImportWatch, ABadFreeIsRefusedAndNamedNeverAnAbort) {
    const auto malloc = Probe<void*(std::size_t)>("ProbeMalloc");
    const auto free = Probe<void(void*)>("ProbeFree");
    const BadFreeCase cases[] = {
        {"twice", [&] { void* b = malloc(16); free(b); free(b); }, "taken that block back already"},
        {"inside a block", [&] { char* b = static_cast<char*>(malloc(64)); free(b + 8); free(b); },
         "points 8 bytes into a block of 64 bytes"},
        {"the stack", [] { Probe<void()>("ProbeFreeStack")(); }, "on the stack"},
        {"delete of a freed block", [&] { void* b = malloc(16); free(b); Probe<void(void*)>("ProbeDelete")(b); },
         "taken that block back already"},
    };
    for (const BadFreeCase& item : cases) {
        SCOPED_TRACE(item.name);
        vekWatch::Reset();
        item.fault();
        const std::vector<vekWatch::BadFree> bad = vekWatch::BadFrees();
        ASSERT_EQ(bad.size(), 1u);
        EXPECT_THAT(bad[0].why, HasSubstr(item.why));
        const std::string finding = vekWatch::BadFreeFinding(bad[0]);
        EXPECT_THAT(finding, HasSubstr("bad free: "));
        EXPECT_THAT(finding, HasSubstr("libwatchProbe.so"));
    }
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

struct FileCase {
    const char* name;
    std::function<void(const std::string& path)> call;
    const char* recorded;
    bool writes;
    uint32_t opens;
};

TEST_F(ImportWatch, EachFileRecorderRecordsThePathAndWhetherItWrites) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vekhost-watch-test";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "file.txt").string();
    const std::string moved = path + ".moved";
    const auto fopen = Probe<int(const char*, const char*)>("ProbeFopen");
    const auto open = Probe<int(const char*, int)>("ProbeOpen");
    const FileCase cases[] = {
        {"fopen to write", [&](const std::string& p) { EXPECT_EQ(fopen(p.c_str(), "wb"), 1); }, "fopen(\"wb\")", true, 1},
        {"fopen to read", [&](const std::string& p) { EXPECT_EQ(fopen(p.c_str(), "rb"), 1); }, "fopen(\"rb\")", false, 1},
        {"fopen to update", [&](const std::string& p) { fopen(p.c_str(), "r+"); }, "fopen(\"r+\")", true, 1},
        {"open to read", [&](const std::string& p) { EXPECT_EQ(open(p.c_str(), O_RDONLY), 1); }, "open", false, 1},
        {"open to create", [&](const std::string& p) { open(p.c_str(), O_WRONLY | O_CREAT); }, "open", true, 1},
        {"stat", [](const std::string& p) { EXPECT_EQ(Probe<int(const char*)>("ProbeStat")(p.c_str()), 0); }, "stat",
         false, 0},
        {"rename", [&](const std::string& p) { Probe<int(const char*, const char*)>("ProbeRename")(p.c_str(), moved.c_str()); },
         "rename (from)", true, 0},
        {"unlink", [&](const std::string&) { EXPECT_EQ(Probe<int(const char*)>("ProbeUnlink")(moved.c_str()), 0); },
         "unlink", true, 0},
    };
    for (const FileCase& item : cases) {
        SCOPED_TRACE(item.name);
        vekWatch::Reset();
        item.call(path);
        const std::vector<vekWatch::FileUse> files = vekWatch::Files();
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(files[0].call, item.recorded);
        EXPECT_EQ(files[0].writes, item.writes);
        EXPECT_EQ(vekWatch::FileOpens(), item.opens);
    }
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
    const std::vector<std::string> stray = vekWatch::StrayFileFindings(files, {"/data/omni2.txt", ""});
    ASSERT_EQ(stray.size(), 2u);
    EXPECT_THAT(stray[0], HasSubstr("wrote /data/omni2.txtx (fopen(\"w\") from there)"));
    EXPECT_THAT(stray[1], HasSubstr("/data/notes.log"));
}

struct ClockCase {
    const char* name;
    std::function<long long()> read;
    long long whenSet;  // what it gives at 6 November 2003 10:05:55
};

TEST_F(ImportWatch, EachClockRecorderCountsAndGivesTheSetTime) {
    constexpr long long kSet = 1068113155;  // 2003-11-06 10:05:55 as UTC
    const ClockCase cases[] = {
        {"time", [] { return Probe<long long()>("ProbeTime")(); }, kSet},
        {"localtime_r", [] { return static_cast<long long>(Probe<int()>("ProbeLocalYear")()); }, 2003},
        {"localtime", [] { return static_cast<long long>(Probe<int()>("ProbeLocalMonth")()); }, 11},
        {"gettimeofday", [] { return Probe<long long()>("ProbeTimeOfDay")(); }, kSet},
        {"clock_gettime", [] { return Probe<long long()>("ProbeClockRealtime")(); }, kSet},
    };
    for (const ClockCase& item : cases) {
        SCOPED_TRACE(item.name);
        vekWatch::Reset();
        vekWatch::SetClock({2003, 11, 6, 10, 5, 55});
        EXPECT_EQ(item.read(), item.whenSet);
        EXPECT_GE(vekWatch::ClockReads(), 1u);
        vekWatch::ClearClock();
        EXPECT_NE(item.read(), item.whenSet);
    }
}

}  // namespace
