// What the watch's tests on either platform share: the probe library,
// loaded and watched once, the fixture that forgets the records between
// tests, and the loops over each recorder group's table of cases. Each
// platform's test names its own calls in the tables.
#ifndef VEK_TESTS_HOST_WATCH_PROBECASES_H
#define VEK_TESTS_HOST_WATCH_PROBECASES_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/HostPlatform.h"
#include "platform/ImportPatch.h"
#include "watch/ImportWatch.h"
#include "watch/WatchFindings.h"

namespace vekWatchTest {

// The probe's function of the name, the probe loaded and attached at first
// use; null when it does not load.
template <typename F>
F* Probe(const char* name) {
    static void* library = [] {
        std::string error;
        void* loaded = vekHostPlatform::OpenLibrary(VEK_WATCH_PROBE, &error);
        if (loaded != nullptr) vekWatch::Attach(loaded);
        return loaded;
    }();
    return library == nullptr ? nullptr
                              : reinterpret_cast<F*>(vekHostPlatform::FindSymbol(library, name));
}

class ImportWatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Probe<void()>("ProbeFree"), nullptr) << "the probe library does not load";
        vekWatch::Reset();
    }
    void TearDown() override { vekWatch::Reset(); }
};

// A block the probe takes, recorded with its size and the probe as caller
// until it is given back.
struct HeapCase {
    const char* name;
    std::function<void*()> take;
    std::size_t size;
    std::function<void(void*)> give;
};

inline void ExpectEachRecordedUntilGivenBack(const std::vector<HeapCase>& cases,
                                             const char* module) {
    for (const HeapCase& item : cases) {
        SCOPED_TRACE(item.name);
        void* block = item.take();
        ASSERT_NE(block, nullptr);
        const std::vector<vekWatch::LiveBlock> live = vekWatch::LiveBlocks();
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0].address, block);
        EXPECT_EQ(live[0].size, item.size);
        EXPECT_THAT(vekHostPlatform::DescribeAddress(live[0].caller), ::testing::HasSubstr(module));
        item.give(block);
        EXPECT_TRUE(vekWatch::LiveBlocks().empty());
        EXPECT_TRUE(vekWatch::BadFrees().empty());
    }
}

// A free the heap must not see, refused and named.
struct BadFreeCase {
    const char* name;
    std::function<void()> fault;
    const char* why;
};

inline void ExpectEachRefusedAndNamed(const std::vector<BadFreeCase>& cases, const char* module) {
    for (const BadFreeCase& item : cases) {
        SCOPED_TRACE(item.name);
        vekWatch::Reset();
        item.fault();
        const std::vector<vekWatch::BadFree> bad = vekWatch::BadFrees();
        ASSERT_EQ(bad.size(), 1u);
        EXPECT_THAT(bad[0].why, ::testing::HasSubstr(item.why));
        const std::string finding = vekWatch::BadFreeFinding(bad[0]);
        EXPECT_THAT(finding, ::testing::HasSubstr("bad free: "));
        EXPECT_THAT(finding, ::testing::HasSubstr(module));
    }
}

// A file call, recorded first under its name, as a write or not, counted
// as an open or not, from the probe.
struct FileCase {
    const char* name;
    std::function<void()> call;
    const char* recorded;
    bool writes;
    uint32_t opens;
};

inline void ExpectEachFileCallRecorded(const std::vector<FileCase>& cases) {
    for (const FileCase& item : cases) {
        SCOPED_TRACE(item.name);
        vekWatch::Reset();
        item.call();
        const std::vector<vekWatch::FileUse> files = vekWatch::Files();
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(files[0].call, item.recorded);
        EXPECT_EQ(files[0].writes, item.writes);
        EXPECT_EQ(vekWatch::FileOpens(), item.opens);
        EXPECT_THAT(files[0].caller, ::testing::HasSubstr("Probe"));
    }
}

// A clock read: counted, the set time while set, the real one after.
struct ClockCase {
    const char* name;
    std::function<long long()> read;
    long long whenSet;  // what it gives at 6 November 2003 10:05:55
};
constexpr long long kSetSeconds = 1068113155;  // 2003-11-06 10:05:55 as UTC

inline void ExpectEachClockReadSetAndCounted(const std::vector<ClockCase>& cases) {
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

}  // namespace vekWatchTest

#endif  // VEK_TESTS_HOST_WATCH_PROBECASES_H
