// vekAbi.h - the binary-interface macros every SDK header uses.
//
// Index
//   [export]   VEK_SDK_API, VEK_ENGINE_API, VEK_PLUGIN_EXPORT
//   [layout]   VEK_CHECK_SIZE32, VEK_CHECK_OFFSET32, VEK_CHECK_WIDTH, VEK_CHECK_ORDER
//   [vtable]   VEK_OVERLOADED_VIRTUAL_PAIR
//   [results]  VEK_S_OK, VEK_E_FAIL
//   [calls]    VEK_MEMBER_CALL, VEK_C_CALL, vekObjClassFactory, VEK_FACTORY_EXPORT_NAME
//   [rules]    no exceptions and no RTTI in the engine's DLL
//
// The host is a 32-bit Windows program. Everything it reads at a fixed
// offset is declared with fixed-width types and checked here at compile
// time; on 32-bit targets the checks hold the exact byte offsets the host
// uses, on 64-bit targets they hold field order and the widths of the
// non-pointer fields.
#ifndef VEK_ABI_H
#define VEK_ABI_H

#include <stddef.h>
#include <stdint.h>

// ---- [export] ---------------------------------------------------------------
// VEK_SDK_API marks the SDK classes, which the plug-in binary exports.
// VEK_ENGINE_API marks the functions the four engine libraries export.
// VEK_PLUGIN_EXPORT marks the one undecorated factory.
#if defined(_WIN32)
#define VEK_DLL_EXPORT __declspec(dllexport)
#define VEK_DLL_IMPORT __declspec(dllimport)
#else
#define VEK_DLL_EXPORT __attribute__((visibility("default")))
#define VEK_DLL_IMPORT __attribute__((visibility("default")))
#endif

// The SDK's sources are compiled with VEK_BUILDING_SDK into the plug-in;
// the world library, which defines one member of vekCustomClass, compiles
// the headers with VEK_SDK_NO_LINKAGE.
#if defined(VEK_SDK_NO_LINKAGE)
#define VEK_SDK_API
#elif defined(VEK_BUILDING_SDK)
#define VEK_SDK_API VEK_DLL_EXPORT
#else
#define VEK_SDK_API VEK_DLL_IMPORT
#endif

#if defined(VEK_BUILDING_ENGINE)
#define VEK_ENGINE_API VEK_DLL_EXPORT
#else
#define VEK_ENGINE_API VEK_DLL_IMPORT
#endif

#define VEK_PLUGIN_EXPORT extern "C" VEK_DLL_EXPORT

// ---- [rules] ----------------------------------------------------------------
// The engine's DLL (Microsoft's ABI, whatever the compiler) links no compiler
// runtime: exceptions and RTTI would need vcruntime140.dll, which the
// engine's machines do not have, and an exception that left a plug-in call
// would unwind through the engine, which was built without unwind tables.
// vek_add_plugin turns both off after the author's flags; a translation unit
// that turns them on again stops here rather than at a link error about
// the runtime's symbols.
#if defined(VEK_BUILDING_SDK) && defined(_MSC_VER) && defined(_WIN32)
#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
#error \
    "vekSDK forbids exceptions in the engine's DLL: it links no compiler runtime, and an exception must not leave a plug-in call. Report a failure through the result (0x80004005, null, 0) and drop /EHsc or -fexceptions from this file's flags (vek_add_plugin sets /EHs-c-)"
#endif
#if defined(_CPPRTTI)  // clang-cl keeps __cpp_rtti under /GR-, which only drops the data
#error \
    "vekSDK forbids RTTI (dynamic_cast, typeid) in the engine's DLL: type descriptors need vcruntime140.dll, which the engine's machines lack. Use Identify for type questions and drop /GR or -frtti from this file's flags (vek_add_plugin sets /GR-)"
#endif
#endif

// ---- [layout] ---------------------------------------------------------------
#define VEK_POINTERS_ARE_32_BITS (UINTPTR_MAX == 0xFFFFFFFFu)

// offsetof on a class with virtual functions is conditionally supported;
// g++, clang and MSVC all give the layout offset, g++ warns about it.
#if defined(__GNUC__)
#define VEK_LAYOUT_CHECKS_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
#define VEK_LAYOUT_CHECKS_END _Pragma("GCC diagnostic pop")
#else
#define VEK_LAYOUT_CHECKS_BEGIN
#define VEK_LAYOUT_CHECKS_END
#endif

#define VEK_CHECK_SIZE32(type, bytes)                                   \
    static_assert(!VEK_POINTERS_ARE_32_BITS || sizeof(type) == (bytes), \
                  #type " must be " #bytes " bytes on the 32-bit host")
#define VEK_CHECK_OFFSET32(type, field, offset)                                   \
    static_assert(!VEK_POINTERS_ARE_32_BITS || offsetof(type, field) == (offset), \
                  #type "::" #field " must stand at offset " #offset " on the 32-bit host")
#define VEK_CHECK_WIDTH(type, field, bytes)                              \
    static_assert(sizeof(static_cast<type*>(nullptr)->field) == (bytes), \
                  #type "::" #field " must be " #bytes " bytes wide")
#define VEK_CHECK_ORDER(type, before, after)                      \
    static_assert(offsetof(type, before) < offsetof(type, after), \
                  #type "::" #before " must come before " #after)
// A field at a 32-bit offset with its width, and after the field before it.
#define VEK_CHECK_FIELD(type, prev, field, offset, bytes) \
    VEK_CHECK_OFFSET32(type, field, offset);              \
    VEK_CHECK_WIDTH(type, field, bytes);                  \
    VEK_CHECK_ORDER(type, prev, field)

// ---- [vtable] ---------------------------------------------------------------
// Microsoft's compiler puts overloaded virtual functions next to each other
// in the reverse of their declaration order. The host was built with it, so
// under MSVC the pair is declared the other way round; every other compiler
// keeps the order as written.
#if defined(_MSC_VER)
#define VEK_OVERLOADED_VIRTUAL_PAIR(first, second) second first
#else
#define VEK_OVERLOADED_VIRTUAL_PAIR(first, second) first second
#endif

// ---- [results] --------------------------------------------------------------
// long results: 0 done, 0x80004005 "not provided" (negative as a 32-bit value).
#define VEK_S_OK 0L
#define VEK_E_FAIL static_cast<long>(static_cast<int32_t>(0x80004005u))

// ---- [calls] ----------------------------------------------------------------
// How the engine calls into a plug-in binary it did not compile.
//
// VEK_MEMBER_CALL is the convention of every virtual member: on 32-bit x86
// Windows `this` travels in ECX and the callee pops the arguments, for
// Microsoft's compiler and for mingw's g++ alike; elsewhere `this` is the
// hidden first argument of the platform's plain convention. A host that
// calls a slot through a function pointer declares the pointer with it.
//
// VEK_C_CALL is the convention of the factory and of the entity event
// routine: cdecl, the caller pops.
#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define VEK_MEMBER_CALL __thiscall
#define VEK_C_CALL __cdecl
#else
#define VEK_MEMBER_CALL
#define VEK_C_CALL
#endif

class vekModuleClass;

// The one undecorated export of a plug-in: no arguments, a new class object
// owned by the caller, or null. [host, once after load]
template <typename Class>
using vekFactoryOf = Class*(VEK_C_CALL*)();
using vekObjClassFactory = vekFactoryOf<vekModuleClass>;
// Compiles only for a function of the factory's type and convention:
// static_assert(vekIsFactoryOf<vekOmni2Class>(&CreateObjClass), "...").
template <typename Class>
constexpr bool vekIsFactoryOf(vekFactoryOf<Class>) {
    return true;
}
#define VEK_FACTORY_EXPORT_NAME "CreateObjClass"

#endif  // VEK_ABI_H
