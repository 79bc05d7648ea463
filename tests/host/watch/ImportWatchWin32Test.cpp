// The Win32 watch on a probe DLL (WatchProbeWin32.cpp): its import address
// table rewritten, each recorder passes its call on through the calling
// convention of the function it stands for, keeps kernel32's last error,
// and records the call; a bad free is refused.
#include "ProbeCases.h"

#include <windows.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using ::testing::HasSubstr;
using namespace vekWatchTest;

TEST_F(ImportWatch, SeesEachGroupTheProbeImports) {
    EXPECT_EQ(vekWatch::UnwatchedReason(), "");
    EXPECT_EQ(vekWatch::AttachProblem(), "");
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kHeap), HasSubstr("malloc"));
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kHeap), HasSubstr("GlobalAlloc"));
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kFiles), HasSubstr("CreateFileA"));
    EXPECT_THAT(vekWatch::ImportedNames(vekWatch::Group::kClock), HasSubstr("GetLocalTime"));
}

TEST_F(ImportWatch, EachHeapRecorderRecordsTheBlockUntilItIsGivenBack) {
    const auto free = [](void* block) { Probe<void(void*)>("ProbeFree")(block); };
    const auto globalFree = [](void* block) {
        EXPECT_EQ(Probe<int(void*)>("ProbeGlobalFree")(block), 1);
    };
    const auto globalAlloc = Probe<void*(UINT, SIZE_T)>("ProbeGlobalAlloc");
    ExpectEachRecordedUntilGivenBack(
        {
            {"malloc", [] { return Probe<void*(std::size_t)>("ProbeMalloc")(24); }, 24, free},
            {"calloc", [] { return Probe<void*(std::size_t, std::size_t)>("ProbeCalloc")(3, 8); },
             24, free},
            {"realloc of null",
             [] { return Probe<void*(void*, std::size_t)>("ProbeRealloc")(nullptr, 16); }, 16,
             free},
            {"_strdup", [] { return Probe<void*(const char*)>("ProbeStrdup")("abc"); }, 4, free},
            {"GlobalAlloc, moveable",
             [&] { return globalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40); }, 40, globalFree},
            {"GlobalAlloc, fixed", [&] { return globalAlloc(GMEM_FIXED, 8); }, 8, globalFree},
        },
        " in watchProbe.dll");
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
        },
        "ProbeF");
}

TEST_F(ImportWatch, EachFileRecorderPassesItsCallOnAndRecordsThePath) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "vekhost-watch-test";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "file.txt").string();
    const std::string copy = path + ".copy";
    const std::string moved = path + ".moved";
    const auto createA = Probe<int(const char*, DWORD, DWORD, DWORD*)>("ProbeCreateFileA");
    const auto fopen = Probe<int(const char*, const char*)>("ProbeFopen");
    DWORD error = 0;
    ExpectEachFileCallRecorded({
        {"CreateFileA to create",
         [&] { EXPECT_EQ(createA(path.c_str(), GENERIC_WRITE, CREATE_ALWAYS, &error), 1); },
         "CreateFileA", true, 1},
        // The last error the call leaves is the system's, not the recorder's.
        {"CreateFileA of a file there",
         [&] {
             EXPECT_EQ(createA(path.c_str(), GENERIC_READ, OPEN_ALWAYS, &error), 1);
             EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
         },
         "CreateFileA", true, 1},
        {"CreateFileA to read",
         [&] { EXPECT_EQ(createA(path.c_str(), GENERIC_READ, OPEN_EXISTING, &error), 1); },
         "CreateFileA", false, 1},
        {"CreateFileW to read",
         [&] {
             EXPECT_EQ(Probe<int(const wchar_t*, DWORD, DWORD)>("ProbeCreateFileW")(
                           (folder / "file.txt").wstring().c_str(), GENERIC_READ, OPEN_EXISTING),
                       1);
         },
         "CreateFileW", false, 1},
        {"GetFileAttributesA",
         [&] {
             EXPECT_NE(Probe<DWORD(const char*)>("ProbeGetFileAttributesA")(path.c_str()),
                       INVALID_FILE_ATTRIBUTES);
         },
         "GetFileAttributesA", false, 0},
        {"SetFileAttributesA",
         [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeSetFileAttributesA")(path.c_str()), 1); },
         "SetFileAttributesA", true, 0},
        {"CopyFileA",
         [&] {
             EXPECT_EQ(
                 Probe<int(const char*, const char*)>("ProbeCopyFileA")(path.c_str(), copy.c_str()),
                 1);
             EXPECT_TRUE(std::filesystem::exists(copy));
         },
         "CopyFileA (from)", false, 2},
        {"MoveFileExA",
         [&] {
             EXPECT_EQ(Probe<int(const char*, const char*)>("ProbeMoveFileExA")(copy.c_str(),
                                                                                moved.c_str()),
                       1);
         },
         "MoveFileExA (from)", true, 0},
        {"DeleteFileA",
         [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeDeleteFileA")(moved.c_str()), 1); },
         "DeleteFileA", true, 0},
        {"fopen to write", [&] { EXPECT_EQ(fopen(path.c_str(), "wb"), 1); }, "fopen(\"wb\")", true,
         1},
        {"fopen to read", [&] { EXPECT_EQ(fopen(path.c_str(), "rb"), 1); }, "fopen(\"rb\")", false,
         1},
        {"_open to read",
         [&] { EXPECT_EQ(Probe<int(const char*, int)>("ProbeOpen")(path.c_str(), _O_RDONLY), 1); },
         "_open", false, 1},
        {"_access", [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeAccess")(path.c_str()), 0); },
         "_access", false, 0},
        {"rename",
         [&] {
             EXPECT_EQ(
                 Probe<int(const char*, const char*)>("ProbeRename")(path.c_str(), moved.c_str()),
                 0);
         },
         "rename (from)", true, 0},
        {"remove", [&] { EXPECT_EQ(Probe<int(const char*)>("ProbeRemove")(moved.c_str()), 0); },
         "remove", true, 0},
    });
    std::filesystem::remove_all(folder);
}

TEST_F(ImportWatch, EachClockRecorderCountsAndGivesTheSetTime) {
    ExpectEachClockReadSetAndCounted({
        {"GetLocalTime", [] { return Probe<long long()>("ProbeGetLocalTime")(); },
         20031106100555LL},
        {"GetSystemTime", [] { return Probe<long long()>("ProbeGetSystemTime")(); },
         20031106100555LL},
        {"GetSystemTimeAsFileTime",
         [] { return Probe<long long()>("ProbeGetSystemTimeAsFileTime")(); }, kSetSeconds},
        {"time", [] { return Probe<long long()>("ProbeTime")(); }, kSetSeconds},
        {"localtime", [] { return static_cast<long long>(Probe<int()>("ProbeLocalMonth")()); }, 11},
    });
}

}  // namespace
