// SlotCall.h - one virtual function of a plug-in's object, called by its
// slot number through a function pointer of the target's member calling
// convention, as the engine calls it.
#ifndef VEKHOST_DRIVER_SLOTCALL_H
#define VEKHOST_DRIVER_SLOTCALL_H

#include <cstdint>
#include <cstring>

#include "vekAbi.h"

// The driver calls a plug-in's functions through types of its own: a
// member as a plain function taking `this`, the factory as returning the
// base class. That is the host's way with a binary it did not compile, so
// clang's check that a call's type is the callee's own is off for these
// calls alone.
#if defined(__clang__)
#define VEK_DRIVER_FOREIGN_CALL __attribute__((no_sanitize("function")))
#else
#define VEK_DRIVER_FOREIGN_CALL
#endif

namespace vekDriver {

// The address the object's table holds at slot.
inline uintptr_t SlotEntry(const void* object, int32_t slot) {
    const uintptr_t* table = nullptr;
    std::memcpy(&table, object, sizeof table);
    return table[slot];
}

// `this` first, then the member's own arguments. g++ applies thiscall to
// a plain function type as asked and only remarks, under -Wpedantic, that
// the type is no class member's.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#endif
template <typename Result, typename... Args>
VEK_DRIVER_FOREIGN_CALL Result CallSlot(void* object, int32_t slot, Args... args) {
    using Entry = Result(VEK_MEMBER_CALL*)(void*, Args...);
    const uintptr_t address = SlotEntry(object, slot);
    Entry entry = nullptr;
    std::memcpy(&entry, &address, sizeof entry);
    return entry(object, args...);
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace vekDriver

#endif  // VEKHOST_DRIVER_SLOTCALL_H
