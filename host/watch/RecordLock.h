// RecordLock.h - the lock of the watch's records, taken for every heap
// call the plug-in makes.
//
// Nearly always the host's one calling thread takes it, with no other
// thread in sight, for a few dozen instructions. An atomic exchange or a
// fence there waits for the stores of the heap call just made (a calloc's
// zeroes, a free's links) to drain, and cost more than the rest of the
// record. So the lock is asymmetric: the thread that owns it marks itself
// inside with a plain store and reads whether another thread wants in;
// another thread (a plug-in's own) takes a mutex, says it wants in, makes
// every running thread pass a full fence (vekHostPlatform::ProcessBarrier)
// and waits until the owner is out. Either the owner's mark is seen after
// that barrier, or the owner's read comes after it and sees the want and
// queues on the mutex. Where the system has no process barrier, the owner
// takes the mutex as every other thread does.
#ifndef VEKHOST_WATCH_RECORDLOCK_H
#define VEKHOST_WATCH_RECORDLOCK_H

#include <atomic>
#include <mutex>

namespace vekWatch {

class RecordLock {
public:
    // The calling thread takes the lock without fences from now on, when
    // the system allows it; only the first thread to ask becomes the owner,
    // for the process's life. No other thread may hold the lock meanwhile.
    void OwnFromThisThread();

    // Inline: the owner's side is a handful of instructions, and the call
    // would cost as much again.
    void lock() noexcept {
        if (ownedHere_ == this) {
            ownerInside_.store(true, std::memory_order_relaxed);
            // The compiler alone is held to this order here; the processor
            // is, whenever it matters, by the other thread's process barrier.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (!otherWants_.load(std::memory_order_acquire)) return;
            ownerInside_.store(false, std::memory_order_release);
            others_.lock();
            return;
        }
        LockAsOther();
    }

    void unlock() noexcept {
        if (ownedHere_ == this && ownerInside_.load(std::memory_order_relaxed)) {
            ownerInside_.store(false, std::memory_order_release);
            return;
        }
        // Set only by a holder of the mutex that is not the owner: false
        // already when the owner holds it.
        otherWants_.store(false, std::memory_order_release);
        others_.unlock();
    }

    // The owner's way in and out where it matters most, inline in the
    // heap's recorders: true when the calling thread owns the lock, no other
    // thread wants it, and the owner is now inside, to leave by LeaveAsOwner;
    // false, and nothing held, otherwise (the caller then takes lock()).
    bool EnterAsOwner() noexcept {
        if (__builtin_expect(ownedHere_ != this, 0)) return false;
        ownerInside_.store(true, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (__builtin_expect(!otherWants_.load(std::memory_order_acquire), 1)) return true;
        ownerInside_.store(false, std::memory_order_release);
        return false;
    }
    void LeaveAsOwner() noexcept { ownerInside_.store(false, std::memory_order_release); }

private:
    void LockAsOther() noexcept;

    // The lock the running thread owns, if any.
    static inline thread_local const RecordLock* ownedHere_ = nullptr;

    // The owner's two flags first, beside whatever precedes the lock.
    std::atomic<bool> ownerInside_{false};
    std::atomic<bool> otherWants_{false};
    bool owned_ = false;  // written and read under others_
    std::mutex others_;
};

}  // namespace vekWatch

#endif  // VEKHOST_WATCH_RECORDLOCK_H
