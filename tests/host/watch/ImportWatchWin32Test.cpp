// The Win32 watch on a probe DLL (WatchProbeWin32.cpp): its import address
// table rewritten, each recorder passes its call on through the calling
// convention of the function it stands for, keeps kernel32's last error,
// and records the call; a bad free is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/HostPlatform.h"
#include "platform/ImportPatch.h"
#include "watch/ImportWatch.h"
#include "watch/WatchFindings.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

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
        ASSERT_NE(Probe<void()>("ProbeFree"), nullptr) << "the probe DLL does not load";
        vekWatch::Reset();
    }
    void TearDown() override { vekWatch::Reset(); }
};

TEST_F(ImportWatch, SeesEachGroupTheProbeImports) {
    EXPECT_EQ(vekWatch::UnwatchedReason(), "");
    EXPECT_EQ(vekWatch::AttachProblem(), "");
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kHeap), HasSubstr("malloc"));
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kHeap), HasSubstr("GlobalAlloc"));
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kFiles), HasSubstr("CreateFileA"));
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kClock), HasSubstr("GetLocalTime"));
}

struct HeapCase {
    const char* name;
    std::function<void*()> take;
    std::size_t size;
    std::function<void(void*)> give;
};

TEST_F(ImportWatch, EachHeapRecorderRecordsTheBlockUntilItIsGivenBack) {
    const auto free = [](void* block) { Probe<void(void*)>("ProbeFree")(block); };
    const auto globalFree = [](void* block) { EXPECT_EQ(Probe<int(void*)>("ProbeGlobalFree")(block), 1); };
    const auto globalAlloc = Probe<void*(UINT, SIZE_T)>("ProbeGlobalAlloc");
    const HeapCase cases[] = {
        {"malloc", [] { return Probe<void*(std::size_t)>("ProbeMalloc")(24); }, 24, free},
        {"calloc", [] { return Probe<void*(std::size_t, std::size_t)>("ProbeCalloc")(3, 8); }, 24, free},
        {"realloc of null", [] { return Probe<void*(void*, std::size_t)>("ProbeRealloc")(nullptr, 16); }, 16, free},
        {"_strdup", [] { return Probe<void*(const char*)>("ProbeStrdup")("abc"); }, 4, free},
        {"GlobalAlloc, moveable", [&] { return globalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40); }, 40, globalFree},
        {"GlobalAlloc, fixed", [&] { return globalAlloc(GMEM_FIXED, 8); }, 8, globalFree},
    };
    for (const HeapCase& item : cases) {
        SCOPED_TRACE(item.name);
        void* block = item.take();
        ASSERT_NE(block, nullptr);
        const std::vector<vekWatch::LiveBlock> live = vekWatch::LiveBlocks();
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0].address, block);
        EXPECT_EQ(live[0].size, item.size);
        EXPECT_THAT(vekHostPlatform::DescribeAddress(live[0].caller), HasSubstr(" in watchProbe.dll"));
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
}

TEST_F(ImportWatch, ABadFreeIsRefusedAndNamedNeverAnAbort) {
    const auto malloc = Probe<void*(std::size_t)>("ProbeMalloc");
    const auto free = Probe<void(void*)>("ProbeFree");
    const struct {
        const char* name;
        std::function<void()> fault;
        const char* why;
    } cases[] = {
        {"twice", [&] { void* b = malloc(16); free(b); free(b); }, "taken that block back already"},
        {"inside a block", [&] { char* b = static_cast<char*>(malloc(64)); free(b + 8); free(b); },
         "points 8 bytes into a block of 64 bytes"},
        {"the stack", [] { Probe<void()>("ProbeFreeStack")(); }, "on the stack"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        vekWatch::Reset();
        item.fault();
        const std::vector<vekWatch::BadFree> bad = vekWatch::BadFrees();
        ASSERT_EQ(bad.size(), 1u);
        EXPECT_THAT(bad[0].why, HasSubstr(item.why));
        EXPECT_THAT(vekWatch::BadFreeFinding(bad[0]), HasSubstr("ProbeF"));
    }
}

struct FileCase {
    const char* name;
    std::function<void()> call;
    const char* recorded;
    bool writes;
    uint32_t opens;
};

TEST_F(ImportWatch, EachFileRecorderPassesItsCallOnAndRecordsThePath) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vekhost-watch-test";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "file.txt").string();
    const std::string copy = path + ".copy";
    const std::string moved = path + ".moved";
    const auto createA = Probe<int(const char*, DWORD, DWORD, DWORD*)>("ProbeCreateFileA");
    const auto fopen = Probe<int(const char*, const char*)>("ProbeFopen");
    DWORD error = 0;
    const FileCase cases[] = {
        {"CreateFileA to create", [&] { EXPECT_EQ(createA(path.c_str(), GENERIC_WRITE, CREATE_ALWAYS, &error), 1); },
         "CreateFileA", true, 1},
        // The last error the call leaves is the system's, not the recorder's.
        {"CreateFileA of a file there", [&] {
             EXPECT_EQ(createA(path.c_str(), GENERIC_READ, OPEN_ALWAYS, &error), 1);
             EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
         }, "CreateFileA", true, 1},
        {"CreateFileA to read", [&] { EXPECT_EQ(createA(path.c_str(), GENERIC_READ, OPEN_EXISTING, &error), 1); },
         "CreateFileA", false, 1},
        {"CreateFileW to read", [&] {
             EXPECT_EQ(Probe<int(const wchar_t*, DWORD, DWORD)>("ProbeCreateFileW")((folder / "file.txt").wstring().c_str(),
                                                                                    GENERIC_READ, OPEN_EXISTING),
                       1);
         }, "CreateFileW", false, 1},
        {"GetFileAttributesA", [&] {
             EXPECT_NE(Probe<DWORD(const char*)>("ProbeGetFileAttributesA")(path.c_str()), INVALID_FILE_ATTRIBUTES);
         }, "GetFileAttributesA", false, 0},
        {"SetFileAttributesA", [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeSetFileAttributesA")(path.c_str()), 1); },
         "SetFileAttributesA", true, 0},
        {"CopyFileA", [&] {
             EXPECT_EQ(Probe<int(const char*, const char*)>("ProbeCopyFileA")(path.c_str(), copy.c_str()), 1);
             EXPECT_TRUE(std::filesystem::exists(copy));
         }, "CopyFileA (from)", false, 2},
        {"MoveFileExA", [&] {
             EXPECT_EQ(Probe<int(const char*, const char*)>("ProbeMoveFileExA")(copy.c_str(), moved.c_str()), 1);
         }, "MoveFileExA (from)", true, 0},
        {"DeleteFileA", [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeDeleteFileA")(moved.c_str()), 1); },
         "DeleteFileA", true, 0},
        {"fopen to write", [&] { EXPECT_EQ(fopen(path.c_str(), "wb"), 1); }, "fopen(\"wb\")", true, 1},
        {"fopen to read", [&] { EXPECT_EQ(fopen(path.c_str(), "rb"), 1); }, "fopen(\"rb\")", false, 1},
        {"_open to read", [&] { EXPECT_EQ(Probe<int(const char*, int)>("ProbeOpen")(path.c_str(), _O_RDONLY), 1); },
         "_open", false, 1},
        {"_access", [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeAccess")(path.c_str()), 0); }, "_access", false, 0},
        {"rename", [&] { EXPECT_EQ(Probe<int(const char*, const char*)>("ProbeRename")(path.c_str(), moved.c_str()), 0); },
         "rename (from)", true, 0},
        {"remove", [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeRemove")(moved.c_str()), 0); }, "remove", true, 0},
    };
    for (const FileCase& item : cases) {
        SCOPED_TRACE(item.name);
        vekWatch::Reset();
        item.call();
        const std::vector<vekWatch::FileUse> files = vekWatch::Files();
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(files[0].call, item.recorded);
        EXPECT_EQ(files[0].writes, item.writes);
        EXPECT_EQ(vekWatch::FileOpens(), item.opens);
        EXPECT_THAT(files[0].caller, HasSubstr("Probe"));
    }
    std::filesystem::remove_all(folder);
}

struct ClockCase {
    const char* name;
    std::function<long long()> read;
    long long whenSet;  // what it gives at 6 November 2003 10:05:55
};

TEST_F(ImportWatch, EachClockRecorderCountsAndGivesTheSetTime) {
    constexpr long long kSet = 1068113155;  // 2003-11-06 10:05:55 as UTC
    const ClockCase cases[] = {
        {"GetLocalTime", [] { return Probe<long long()>("ProbeGetLocalTime")(); }, 20031106100555LL},
        {"GetSystemTime", [] { return Probe<long long()>("ProbeGetSystemTime")(); }, 20031106100555LL},
        {"GetSystemTimeAsFileTime", [] { return Probe<long long()>("ProbeGetSystemTimeAsFileTime")(); }, kSet},
        {"time", [] { return Probe<long long()>("ProbeTime")(); }, kSet},
        {"localtime", [] { return static_cast<long long>(Probe<int()>("ProbeLocalMonth")()); }, 11},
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
