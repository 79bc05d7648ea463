// The host's parked workers: every task of a step run once, step after
// step, and the workers still there between steps, parked, not ended.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "workers/HostWorkers.h"
#include "platform/HostPlatform.h"

namespace {

TEST(HostWorkers, EveryTaskOfEveryStepRunsOnceAndTheWorkersStayParked) {
    const std::size_t before = vekHostPlatform::ProcessThreads().size();
    std::size_t parked = 0;
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5000}, std::size_t{3}}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        vekHost::RunHostTasks(count, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << i;
        // Between steps the workers wait; none has ended. (Never fewer
        // threads: wine starts threads of its own now and then.)
        const std::size_t now = vekHostPlatform::ProcessThreads().size();
        if (parked == 0) parked = now;
        EXPECT_GE(now, parked);
    }
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    if (before != 0) {
        EXPECT_GE(parked, before + std::min(processors, vekHost::kMostStepThreads) - 1);
    }
}

}  // namespace
