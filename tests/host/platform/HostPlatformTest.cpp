// The platform side of the host: the loader's reason when a library
// cannot be loaded, and the heap readied for a large run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/HostPlatform.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace {

using ::testing::HasSubstr;

TEST(HostPlatform, LoaderErrorIsInWords) {
    std::string error;
    EXPECT_EQ(vekHostPlatform::OpenLibrary("no-such-library-here", &error), nullptr);
#ifdef _WIN32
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
            const auto faults = [] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                return usage.ru_minflt;
            };
            long fresh = 0;
            for (int round = 0; round < 2; ++round) {
                const long before = faults();
                auto* block = static_cast<volatile char*>(std::malloc(kBlock));
                if (block == nullptr) return 1;
                for (std::size_t at = 0; at < kBlock; at += 4096) block[at] = 1;
                std::free(const_cast<char*>(block));
                fresh = faults() - before;
            }
            *message = std::to_string(fresh);
            return fresh < 1024 ? 0 : 1;
        },
        [] {
            vekHostPlatform::ChildRequest request;
            request.timeoutMs = 60000;
            return request;
        }());
    ASSERT_EQ(outcome.end, vekHostPlatform::ChildOutcome::End::kExited) << outcome.how;
    EXPECT_EQ(outcome.exitCode, 0) << outcome.message.kept << " faults taking the block again";
}
#endif

}  // namespace
