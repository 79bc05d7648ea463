// CallGuard.h - the boundary of every call into the plug-in.
//
// An exception leaving a plug-in's function (the factory, a slot, the
// event routine) is caught here and kept as a fault, named with the call
// and the entity and draw it was made for; the call then answers its
// type's zero. The host goes on from there: a run stops its draws and
// reports, a check fails with the fault's text.
//
// Catching needs the plug-in to throw through the host's C++ runtime: a
// native plug-in and a mingw DLL beside a mingw host do. The engine's DLL
// built without a runtime (VEK_PLUGIN_NO_RUNTIME, cl.exe's /EHs-c-) cannot
// throw at all; a processor fault (an access violation) is no exception and
// ends the process, as it ends the engine's.
//
// A call that never returns cannot be unwound either: with a time limit
// (StartCallWatchdog) a watchdog thread ends the process when one call
// outlasts it, naming the call.
#ifndef VEKHOST_DRIVER_CALLGUARD_H
#define VEKHOST_DRIVER_CALLGUARD_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <type_traits>

#include "platform/HostPlatform.h"

namespace vekDriver {

// The draw field of a call made during the release event.
constexpr int32_t kDuringRelease = -1;

struct CallFault {
    std::string call;       // "the event routine", "CreateCustomStatic", "CreateObjClass"
    long long entity = -1;  // map index of the entity it was made for; -1 for none
    int32_t draw = 0;       // the draw event's number from 1, kDuringRelease, or 0 for neither
    std::string thrown;     // "std::runtime_error: what it said"
};

// The entity (and draw) the calls made while it lives are made for; the
// place it found is back when it ends.
class CallPlace {
public:
    CallPlace(long long entity, int32_t draw);
    ~CallPlace();
    CallPlace(const CallPlace&) = delete;
    CallPlace& operator=(const CallPlace&) = delete;

private:
    long long entity_;
    int32_t draw_;
};

// Whether a call threw since the last ClearFaults, the first that did,
// and how many did.
bool Faulted();
const CallFault& FirstFault();
std::size_t FaultCount();
void ClearFaults();
// "the event routine of entity 3 threw during draw 6: std::runtime_error:
// bad lamp", with "; 11 more calls threw" when others followed. Empty
// without a fault.
std::string FaultText();
// "the event routine of entity 3 during draw 6": a call as the messages
// name it.
std::string CallName(const char* call, long long entity, int32_t draw);

// The call in progress as a crash names it: "the event routine of entity
// 3, draw 2", "CreateObjClass"; empty when no call into the plug-in runs.
std::string CurrentCall();
// After a call the plug-in never returned from (it crashed or ended the
// process): no call runs any more, and the place is none.
void AbandonCall();

// From now on a call into the plug-in that takes longer than limitMs ends
// the process with exitStatus, after a line on stderr naming the call. Once
// per process; false with the reason when no watchdog thread can start.
bool StartCallWatchdog(int32_t limitMs, int exitStatus, std::string* error);
// The same watched from a process of its own where the platform has one,
// which a plug-in stopping its process (SIGSTOP) cannot stop, and which
// ends with endedStatus, after the line naming the call, when the process
// ends inside a call past every guard in it. The process number then
// changes: start it before anything that keeps this process's number.
// Falls back to StartCallWatchdog.
bool StartCallWatcher(int32_t limitMs, int exitStatus, int endedStatus, std::string* error);

// A step of the host's own that the time limit covers as it covers a call
// ("drawing the plan"), from its start to its end.
class TimedStep {
public:
    explicit TimedStep(const char* step);
    ~TimedStep();
    TimedStep(const TimedStep&) = delete;
    TimedStep& operator=(const TimedStep&) = delete;
};

namespace detail {

// The call in progress, written by the host's one calling thread and read
// by the watchdog, a thread or a process of its own: sequence is odd while
// a call runs, and grows by one at each entry and each exit, so the
// watchdog knows a call it saw before from a later one. A watcher process
// reads it in memory shared with it; the names are the host's own texts,
// which lie at the same place in the watcher's copy of the program. The
// entity is kept as its number and worded only when a line names it.
struct CallState {
    std::atomic<uint32_t> sequence{0};
    std::atomic<const char*> name{nullptr};
    std::atomic<long> entity{-1};  // 32 bits wide on the 32-bit host, lock-free
    std::atomic<int32_t> draw{0};
    // The call is a step of the host's own (TimedStep), not the plug-in's.
    std::atomic<bool> hostStep{false};
};
extern CallState* callState;

// Inline, as every call into the plug-in makes both: a few stores, no fence
// (a release store is a plain one on the host's processors), and the
// handlers' check one load.
inline void EnterCall(const char* call) noexcept {
    CallState& state = *callState;
    state.name.store(call, std::memory_order_release);
    state.sequence.store(state.sequence.load(std::memory_order_relaxed) + 1,
                         std::memory_order_release);
}

inline void LeaveCall() noexcept {
    CallState& state = *callState;
    state.sequence.store(state.sequence.load(std::memory_order_relaxed) + 1,
                         std::memory_order_release);
    // A plug-in that set a handler of its own for a crash or the process's
    // end would otherwise take the next call's crash from the host.
    vekHostPlatform::RestoreGuestHandlers();
}

void RecordFault(const char* call, const std::exception* thrown) noexcept;

}  // namespace detail

// body() is the call into the plug-in; call names it as messages do.
// std::bad_alloc alone goes on: it is the host's own stand-ins out of
// memory, thrown through the plug-in that called them, and the host's
// out-of-memory handling names what it was doing.
template <typename Body>
auto GuardedCall(const char* call, Body&& body) -> decltype(body()) {
    using Result = decltype(body());
    detail::EnterCall(call);
    try {
        if constexpr (std::is_void_v<Result>) {
            body();
            detail::LeaveCall();
            return;
        } else {
            Result result = body();
            detail::LeaveCall();
            return result;
        }
    } catch (const std::bad_alloc&) {
        detail::LeaveCall();
        throw;
    } catch (const std::exception& thrown) {
        detail::LeaveCall();
        detail::RecordFault(call, &thrown);
    } catch (...) {
        detail::LeaveCall();
        detail::RecordFault(call, nullptr);
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace vekDriver

#endif  // VEKHOST_DRIVER_CALLGUARD_H
