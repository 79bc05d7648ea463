// The plug-in call boundary: faults kept, and the watchdog of a time limit.
#include "driver/CallGuard.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#if defined(__GNUC__)
#  include <cxxabi.h>
#endif

#include "common/NumberFormat.h"
#include "platform/HostPlatform.h"

namespace vekDriver {

namespace {

CallFault firstFault;
std::size_t faultCount = 0;

// The call in progress, written by the host's one calling thread and read
// by the watchdog's: callSequence is odd while a call runs, and grows by
// one at each entry and each exit, so the watchdog knows a call it saw
// before from a later one.
std::atomic<uint32_t> callSequence{0};
std::atomic<const char*> callName{nullptr};
std::atomic<long> callEntity{-1};  // 32 bits wide on the 32-bit host, lock-free
std::atomic<int32_t> callDraw{0};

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

// Samples the call in progress a few times within the limit; a call seen
// running at two samples at least limitMs apart, with no call begun or
// ended between them, has outlasted it.
void WatchCalls(void* argument) {
    const Watchdog& limits = *static_cast<const Watchdog*>(argument);
    const int period = limits.limitMs / 8 > 0 ? (limits.limitMs / 8 < 100 ? limits.limitMs / 8 : 100) : 1;
    uint32_t seen = 0;
    Clock::time_point since = Clock::now();
    for (;;) {
        vekHostPlatform::SleepMilliseconds(period);
        const uint32_t now = callSequence.load(std::memory_order_acquire);
        const Clock::time_point at = Clock::now();
        if (now != seen || now % 2 == 0) {
            seen = now;
            since = at;
            continue;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(at - since).count();
        if (waited < limits.limitMs) continue;
        const char* call = callName.load(std::memory_order_acquire);
        const long entity = callEntity.load(std::memory_order_acquire);
        const int32_t draw = callDraw.load(std::memory_order_acquire);
        // Read while the same call still runs, or the names may be a later one's.
        if (callSequence.load(std::memory_order_acquire) != now) continue;
        const std::string line = "vekhost: " + CallName(call != nullptr ? call : "a plug-in call", entity, draw) +
                                 " did not return within " + vekHost::IntText(limits.limitMs) +
                                 " ms (--timeout-ms); the run is stopped without a report\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        // The host's thread is inside the plug-in and cannot be unwound, so
        // nothing of the process is run down.
        vekHostPlatform::EndProcessNow(limits.exitStatus);
    }
}

}  // namespace

CallPlace::CallPlace(long long entity, int32_t draw)
    : entity_(callEntity.load(std::memory_order_relaxed)), draw_(callDraw.load(std::memory_order_relaxed)) {
    callEntity.store(static_cast<long>(entity), std::memory_order_release);
    callDraw.store(draw, std::memory_order_release);
}

CallPlace::~CallPlace() {
    callEntity.store(static_cast<long>(entity_), std::memory_order_release);
    callDraw.store(draw_, std::memory_order_release);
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
    if (callSequence.load(std::memory_order_acquire) % 2 == 0) return std::string();
    const char* call = callName.load(std::memory_order_acquire);
    const long entity = callEntity.load(std::memory_order_acquire);
    const int32_t draw = callDraw.load(std::memory_order_acquire);
    std::string name = call != nullptr ? call : "a plug-in call";
    if (entity >= 0) name += " of entity " + vekHost::IntText(entity);
    if (draw > 0) name += ", draw " + vekHost::IntText(draw);
    if (draw == kDuringRelease) name += ", in the release event";
    return name;
}

void AbandonCall() {
    if (callSequence.load(std::memory_order_relaxed) % 2 != 0) detail::LeaveCall();
    callEntity.store(-1, std::memory_order_release);
    callDraw.store(0, std::memory_order_release);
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

namespace detail {

void EnterCall(const char* call) noexcept {
    callName.store(call, std::memory_order_release);
    callSequence.store(callSequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void LeaveCall() noexcept {
    callSequence.store(callSequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    // A plug-in that set a handler of its own for a crash or the process's
    // end would otherwise take the next call's crash from the host.
    vekHostPlatform::RestoreGuestHandlers();
}

void RecordFault(const char* call, const std::exception* thrown) noexcept {
    ++faultCount;
    if (faultCount > 1) return;
    try {
        firstFault.call = call;
        firstFault.entity = callEntity.load(std::memory_order_relaxed);
        firstFault.draw = callDraw.load(std::memory_order_relaxed);
        firstFault.thrown = thrown != nullptr ? TypeName(*thrown) + ": " + thrown->what()
                                              : "an exception of no std::exception type";
    } catch (...) {
        // Out of memory for the text: the count still tells of the fault.
    }
}

}  // namespace detail

}  // namespace vekDriver
