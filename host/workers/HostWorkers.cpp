// The parked workers: one crew for the process, started on the first
// step, each worker waiting on the crew's condition for the next step and
// never returning (HostWorkers.h says why).
#include "workers/HostWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/HostPlatform.h"

namespace vekHost {

namespace {

struct Crew {
    std::mutex mutex;
    std::condition_variable wake;  // a new step
    std::condition_variable done;  // the last worker left the step
    uint64_t step = 0;             // grows by one for each step given
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};  // the next i not yet taken
    std::size_t workers = 0;
    std::size_t busy = 0;  // workers not yet done with the step
    long process = 0;      // whose workers they are: a forked child has none
};

// Never destroyed: the workers outlive every static destructor.
Crew& TheCrew() {
    static Crew* const crew = new Crew;
    return *crew;
}

void TakeShare(Crew& crew, const std::function<void(std::size_t)>& task, std::size_t count) {
    for (;;) {
        const std::size_t i = crew.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= count) return;
        task(i);
    }
}

// A worker's whole life: parked between steps, never returning, so that
// its thread never makes the exit call the guard traps.
void Work(void* argument) {
    Crew& crew = *static_cast<Crew*>(argument);
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(crew.mutex);
    for (;;) {
        crew.wake.wait(lock, [&] { return crew.step != seen; });
        seen = crew.step;
        const std::function<void(std::size_t)>& task = *crew.task;
        const std::size_t count = crew.count;
        lock.unlock();
        TakeShare(crew, task, count);
        lock.lock();
        if (--crew.busy == 0) crew.done.notify_one();
    }
}

void StartWorkers(Crew* crew) {
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = std::min(processors, kMostStepThreads) - 1;
    std::string error;
    crew->process = vekHostPlatform::CurrentProcessId();
    for (std::size_t i = 0; i < wanted; ++i) {
        if (!vekHostPlatform::StartDetachedThread(Work, crew, &error)) break;
        ++crew->workers;
    }
}

}  // namespace

void RunHostTasks(std::size_t count, const std::function<void(std::size_t)>& task) {
    Crew& crew = TheCrew();
    static const bool started = (StartWorkers(&crew), true);
    (void)started;
    if (crew.workers == 0 || crew.process != vekHostPlatform::CurrentProcessId() || count < 2) {
        for (std::size_t i = 0; i < count; ++i) task(i);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(crew.mutex);
        crew.task = &task;
        crew.count = count;
        crew.next.store(0, std::memory_order_relaxed);
        crew.busy = crew.workers;
        ++crew.step;
    }
    crew.wake.notify_all();
    TakeShare(crew, task, count);
    std::unique_lock<std::mutex> lock(crew.mutex);
    crew.done.wait(lock, [&] { return crew.busy == 0; });
}

}  // namespace vekHost
