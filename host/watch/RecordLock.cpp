// The watch's asymmetric lock: a plain store for its owner, a mutex and a
// process barrier for every other thread.
#include "watch/RecordLock.h"

#include <thread>

#include "platform/HostPlatform.h"

namespace vekWatch {

void RecordLock::OwnFromThisThread() {
    std::lock_guard<std::mutex> hold(others_);
    if (owned_ || !vekHostPlatform::ReadyProcessBarrier()) return;
    owned_ = true;
    ownedHere_ = this;
}

void RecordLock::LockAsOther() noexcept {
    others_.lock();
    if (!owned_) return;
    otherWants_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    vekHostPlatform::ProcessBarrier();
    while (ownerInside_.load(std::memory_order_acquire)) std::this_thread::yield();
}

}  // namespace vekWatch
