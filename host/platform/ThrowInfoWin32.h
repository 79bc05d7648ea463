// ThrowInfoWin32.h - a C++ exception of Microsoft's runtime as a 32-bit
// image raises it: its exception code, the magic numbers of its first
// parameter, and the throw information its third parameter points at,
// whose catchable types' first is the thrown type itself. Every pointer of
// a 32-bit image is a 32-bit address.
#ifndef VEKHOST_PLATFORM_THROWINFOWIN32_H
#define VEKHOST_PLATFORM_THROWINFOWIN32_H

#include <cstddef>
#include <cstdint>

namespace vekHostPlatform::win32 {

// "msc" in its low bytes.
constexpr uint32_t kCxxExceptionCode = 0xE06D7363u;
// The first parameter: the throw information's versions.
constexpr uint32_t kCxxThrowMagics[] = {0x19930520u, 0x19930521u, 0x19930522u};
// Parameters: the magic number, the thrown object, the throw information.
constexpr uint32_t kCxxThrowParameters = 3;

struct MsvcThrowInfo {
    uint32_t attributes;            // const, volatile
    uint32_t unwind;                // the thrown object's destructor
    uint32_t forwardCompatibility;  // unused
    uint32_t catchableTypes;        // -> MsvcCatchableTypeArray
};

struct MsvcCatchableTypeArray {
    int32_t count;
    uint32_t first;  // -> MsvcCatchableType: the thrown type; the others follow
};

struct MsvcCatchableType {
    uint32_t properties;
    uint32_t typeDescriptor;      // -> MsvcTypeDescriptor
    int32_t thisDisplacement[3];  // member, virtual base table, offset in it
    int32_t size;
    uint32_t copyFunction;
};

// Followed by the type's decorated name, ".?AVGlowError@@", ending in NUL.
struct MsvcTypeDescriptor {
    uint32_t typeInfoTable;  // type_info's virtual table
    uint32_t spare;
};

static_assert(sizeof(MsvcThrowInfo) == 16 && offsetof(MsvcThrowInfo, catchableTypes) == 12,
              "the throw information's catchable types at 12");
static_assert(offsetof(MsvcCatchableTypeArray, first) == 4, "the first catchable type at 4");
static_assert(sizeof(MsvcCatchableType) == 28 && offsetof(MsvcCatchableType, typeDescriptor) == 4,
              "a catchable type's descriptor at 4");
static_assert(sizeof(MsvcTypeDescriptor) == 8, "a type descriptor's name at 8");

}  // namespace vekHostPlatform::win32

#endif  // VEKHOST_PLATFORM_THROWINFOWIN32_H
