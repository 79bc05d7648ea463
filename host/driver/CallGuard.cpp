// The plug-in call boundary: faults kept, and the watchdog of a time limit.
#include "driver/CallGuard.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <typeinfo>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

#include "common/NumberFormat.h"
#include "platform/HostPlatform.h"

namespace vekDriver {

namespace detail {
CallState ownCallState;
CallState* callState = &ownCallState;
}  // namespace detail

namespace {

CallFault firstFault;
std::size_t faultCount = 0;

// The call in progress, in this process's memory or shared with a watcher.
detail::CallState& state() { return *detail::callState; }

struct Watchdog {
    int32_t limitMs = 0;
    int exitStatus = 0;
};
Watchdog watchdog;
bool watchdogStarted = false;

std::string TypeName(const std::exception& thrown) {
    const char* raw = typeid(thrown).name();
#if defined(__GNUC__)
    int status = 0;
    char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && readable != nullptr) {
        std::string name = readable;
        std::free(readable);
        return name;
    }
#endif
    return raw;
}

using Clock = std::chrono::steady_clock;

// The watchdog's look at the call in progress, kept between samples.
struct Sampler {
    uint32_t seen = 0;
    Clock::time_point since = Clock::now();
};

int SamplePeriod(int32_t limitMs) {
    return limitMs / 8 > 0 ? (limitMs / 8 < 100 ? limitMs / 8 : 100) : 1;
}

// A call seen running at two samples at least limitMs apart, with no call
// begun or ended between them, has outlasted it: true, with its line said.
bool Outlasted(const Watchdog& limits, Sampler* sampler) {
    const uint32_t now = state().sequence.load(std::memory_order_acquire);
    const Clock::time_point at = Clock::now();
    if (now != sampler->seen || now % 2 == 0) {
        sampler->seen = now;
        sampler->since = at;
        return false;
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(at - sampler->since).count();
    if (waited < limits.limitMs) return false;
    const char* call = state().name.load(std::memory_order_acquire);
    const long entity = state().entity.load(std::memory_order_acquire);
    const int32_t draw = state().draw.load(std::memory_order_acquire);
    const bool hostStep = state().hostStep.load(std::memory_order_acquire);
    // Read while the same call still runs, or the names may be a later one's.
    if (state().sequence.load(std::memory_order_acquire) != now) return false;
    const std::string what =
        hostStep
            ? std::string(call != nullptr ? call : "a step of the run") + " did not finish"
            : CallName(call != nullptr ? call : "a plug-in call", entity, draw) + " did not return";
    const std::string line = "vekhost: " + what + " within " + vekHost::IntText(limits.limitMs) +
                             " ms (--timeout-ms); the run is stopped without a report\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return true;
}

void WatchCalls(void* argument) {
    const Watchdog& limits = *static_cast<const Watchdog*>(argument);
    Sampler sampler;
    for (;;) {
        vekHostPlatform::SleepMilliseconds(SamplePeriod(limits.limitMs));
        // The host's thread is inside the plug-in and cannot be unwound, so
        // nothing of the process is run down.
        if (Outlasted(limits, &sampler)) vekHostPlatform::EndProcessNow(limits.exitStatus);
    }
}

// The watcher process's side: the same samples, from outside.
struct OutsideWatch {
    Watchdog limits;
    int endedStatus = 0;
    Sampler sampler;
};
OutsideWatch outsideWatch;

bool OutsideOverdue(void* context, int* status) {
    auto& watch = *static_cast<OutsideWatch*>(context);
    if (!Outlasted(watch.limits, &watch.sampler)) return false;
    *status = watch.limits.exitStatus;
    return true;
}

// The run's process ended inside a call, past every guard in it (a SIGKILL
// it sent itself, say): the line it could not say.
int OutsideEnded(void* context, int status) {
    auto& watch = *static_cast<OutsideWatch*>(context);
    if (state().sequence.load(std::memory_order_acquire) % 2 == 0 || state().hostStep.load())
        return status;
    const std::string how = status > 128
                                ? "it was killed by signal " + vekHost::IntText(status - 128)
                                : "it ended with status " + vekHost::IntText(status);
    const std::string line = "vekhost: the plug-in ended the process in " + CurrentCall() + ": " +
                             how + ", without a report\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return watch.endedStatus;
}

}  // namespace

CallPlace::CallPlace(long long entity, int32_t draw)
    : entity_(state().entity.load(std::memory_order_relaxed)),
      draw_(state().draw.load(std::memory_order_relaxed)) {
    state().entity.store(static_cast<long>(entity), std::memory_order_release);
    state().draw.store(draw, std::memory_order_release);
}

CallPlace::~CallPlace() {
    state().entity.store(static_cast<long>(entity_), std::memory_order_release);
    state().draw.store(draw_, std::memory_order_release);
}

bool Faulted() { return faultCount != 0; }
const CallFault& FirstFault() { return firstFault; }
std::size_t FaultCount() { return faultCount; }

void ClearFaults() {
    firstFault = CallFault{};
    faultCount = 0;
}

std::string CallName(const char* call, long long entity, int32_t draw) {
    std::string name = call;
    if (entity >= 0) name += " of entity " + vekHost::IntText(entity);
    if (draw > 0) name += " during draw " + vekHost::IntText(draw);
    if (draw == kDuringRelease) name += " during the release event";
    return name;
}

std::string FaultText() {
    if (faultCount == 0) return std::string();
    std::string text = firstFault.call;
    if (firstFault.entity >= 0) text += " of entity " + vekHost::IntText(firstFault.entity);
    text += " threw";
    if (firstFault.draw > 0) text += " during draw " + vekHost::IntText(firstFault.draw);
    if (firstFault.draw == kDuringRelease) text += " during the release event";
    text += ": " + firstFault.thrown;
    if (faultCount == 2) text += "; 1 more call threw";
    if (faultCount > 2) text += "; " + vekHost::UnsignedText(faultCount - 1) + " more calls threw";
    return text;
}

std::string CurrentCall() {
    if (state().sequence.load(std::memory_order_acquire) % 2 == 0 ||
        state().hostStep.load(std::memory_order_acquire))
        return std::string();
    const char* call = state().name.load(std::memory_order_acquire);
    const long entity = state().entity.load(std::memory_order_acquire);
    const int32_t draw = state().draw.load(std::memory_order_acquire);
    std::string name = call != nullptr ? call : "a plug-in call";
    if (entity >= 0) name += " of entity " + vekHost::IntText(entity);
    if (draw > 0) name += ", draw " + vekHost::IntText(draw);
    if (draw == kDuringRelease) name += ", in the release event";
    return name;
}

void AbandonCall() {
    if (state().sequence.load(std::memory_order_relaxed) % 2 != 0) detail::LeaveCall();
    state().entity.store(-1, std::memory_order_release);
    state().draw.store(0, std::memory_order_release);
}

bool StartCallWatchdog(int32_t limitMs, int exitStatus, std::string* error) {
    if (watchdogStarted) {
        *error = "the call watchdog runs already";
        return false;
    }
    watchdog = Watchdog{limitMs, exitStatus};
    if (!vekHostPlatform::StartDetachedThread(WatchCalls, &watchdog, error)) return false;
    watchdogStarted = true;
    return true;
}

bool StartCallWatcher(int32_t limitMs, int exitStatus, int endedStatus, std::string* error) {
    if (watchdogStarted) {
        *error = "the call watchdog runs already";
        return false;
    }
    std::string outsideError;
    if (void* shared = vekHostPlatform::SharedMemory(sizeof(detail::CallState), &outsideError)) {
        detail::callState = new (shared) detail::CallState;
        outsideWatch.limits = Watchdog{limitMs, exitStatus};
        outsideWatch.endedStatus = endedStatus;
        vekHostPlatform::OutsideWatcher watcher;
        watcher.periodMs = SamplePeriod(limitMs);
        watcher.overdue = OutsideOverdue;
        watcher.ended = OutsideEnded;
        watcher.context = &outsideWatch;
        if (vekHostPlatform::WatchFromOutside(watcher, &outsideError)) {
            watchdogStarted = true;
            return true;
        }
        detail::callState = &detail::ownCallState;
    }
    return StartCallWatchdog(limitMs, exitStatus, error);
}

TimedStep::TimedStep(const char* step) {
    state().hostStep.store(true, std::memory_order_release);
    detail::EnterCall(step);
}

TimedStep::~TimedStep() {
    state().sequence.store(state().sequence.load(std::memory_order_relaxed) + 1,
                           std::memory_order_release);
    state().hostStep.store(false, std::memory_order_release);
}

namespace detail {

void RecordFault(const char* call, const std::exception* thrown) noexcept {
    ++faultCount;
    if (faultCount > 1) return;
    try {
        firstFault.call = call;
        firstFault.entity = state().entity.load(std::memory_order_relaxed);
        firstFault.draw = state().draw.load(std::memory_order_relaxed);
        firstFault.thrown = thrown != nullptr ? TypeName(*thrown) + ": " + thrown->what()
                                              : "an exception of no std::exception type";
    } catch (...) {
        // Out of memory for the text: the count still tells of the fault.
    }
}

}  // namespace detail

}  // namespace vekDriver
