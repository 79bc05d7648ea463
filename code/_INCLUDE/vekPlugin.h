// vekPlugin.h - what a custom-class plug-in promises the host, in one place.
//
// Index
//   [factory]  VEK_DECLARE_FACTORY, VEK_DEFINE_FACTORY
//   [entity]   VEK_EVENT_DRAW, VEK_EVENT_RELEASE, VEK_ENTITY_FLAGS_NOT_RENDERED,
//              VEK_PROJECTOR_FLAG, the entity record's lifetime
//   [version]  vekVersion.h: VEK_SDK_VERSION_*, VEK_SDK_VERSION_AT_LEAST
//   [params]   NewTextParam (VEK_PARAM_TEXT_SIZE is in vekQModule.h)
//   [requests] the axis vector; vekQWorld_AllocateProj and
//              vekQWorld_CreateOmniLight are explained argument by argument
//              at their declarations in vekEngine.h
//
// Shipping your plug-in: what the engine requires of the DLL
// (share/doc/vekSDK/shipping-your-plugin.md says more; `vekhost validate
// --ship` checks it):
//   - a 32-bit x86 Windows DLL in Microsoft's C++ ABI, built with cl.exe or
//     clang-cl: the engine calls every member through the virtual table by
//     slot, __thiscall, and reads fields at their offsets;
//   - one export the engine looks up, CreateObjClass, undecorated, C
//     linkage, __cdecl, no arguments (VEK_DECLARE_FACTORY and
//     VEK_DEFINE_FACTORY below); the DLL's file name is free, nothing reads
//     it;
//   - the map's entity class is the name the host gives the class object
//     through Setup: every entity whose "classname" equals it, A-Z without
//     case, goes to CreateCustomStatic; the object answers
//     Identify("custom") with 1, as vekCustomClass does;
//   - imports from nyKernel.dll, nyMemLeak.dll, nysh.dll, nyWorld.dll,
//     kernel32.dll and the UCRT's api-ms-win-crt-*.dll only: no compiler
//     runtime, no DLL of your own beside it;
//   - the Release build: a Debug one is unoptimised and, built otherwise,
//     imports debug runtimes (vcruntime140d.dll, ucrtbased.dll) that only
//     machines with Visual Studio have.
//
// A plug-in binary holds one class derived from vekCustomClass, the SDK's
// sources, and one factory. Build it with the CMake package vekSDK:
//   find_package(vekSDK REQUIRED)
//   vek_add_plugin(cusSpot SOURCES SpotClass.cpp SpotEntity.cpp EXPORT_CLASSES vekSpotClass)
// Declare the class VEK_SDK_API: it is then exported as the SDK classes
// are, and vekhost validate can name the member in every slot of its
// virtual table (it requires that of a Windows DLL). EXPORT_CLASSES does
// the same on ELF, where the export list is a version script.
//
// Rules for the engine's DLL, the same under cl.exe, clang-cl and clang (no
// option lifts them): the DLL links no compiler runtime, so that it needs
// no vcruntime140.dll or msvcp140.dll on the engine's machines:
//   - the C runtime only: its headers and functions (printf family, string
//     and memory functions, malloc), no C++ standard library header, not
//     even <new>;
//   - no exceptions and no RTTI (no throw, try, dynamic_cast or typeid):
//     vek_add_plugin compiles with them off, vekAbi.h stops a file that
//     turns them back on, and no exception may leave a call from the host;
//     failures are results (VEK_E_FAIL, null, 0), as the SDK's are;
//   - objects in tracked memory through VEK_NEW, on classes that declare
//     VEK_TRACKED_OPERATORS (the SDK's do); the global operator new is not
//     there, and what the host frees must come from TrackedAlloc;
//   - console text begins with a line break, "\nmy line", as the SDK's
//     does (vekConsole_Print): the console does not end lines itself;
//   - static objects work: the SDK's entry point constructs them before
//     DllMain sees DLL_PROCESS_ATTACH and destroys them, last first, after
//     DllMain sees DLL_PROCESS_DETACH; function-local statics are made at
//     first use and destroyed then too, and are not thread-safe (the engine
//     calls from one thread). They run under the system's loader lock and
//     after the host's leak report: nothing that loads a library or waits
//     on a thread, and no tracked memory held in them. No thread_local.
#ifndef VEK_PLUGIN_H
#define VEK_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#include "vekAbi.h"
#include "vekEngine.h"
#include "vekQModule.h"
#include "vekQObjClass.h"
#include "vekVersion.h"

// ---- [version] --------------------------------------------------------------
// vekVersion.h, generated from the SDK's version at configure time, gives
// VEK_SDK_VERSION_MAJOR, _MINOR, _PATCH and _STRING, and the test
//   #if VEK_SDK_VERSION_AT_LEAST(1, 1, 0)
// (vekSdkVersionAtLeast is the same test as a constant expression).

// ---- [factory] --------------------------------------------------------------

// Declares the plug-in's one undecorated export, which the host looks up by
// VEK_FACTORY_EXPORT_NAME once after loading: no arguments, a new class
// object in tracked memory that the host owns from then on, or null. Put it
// in the class's header, at namespace scope:
//   VEK_DECLARE_FACTORY(vekSpotClass);
// C linkage is part of it: with C++ linkage the export would carry a
// decorated name the host never finds.
#define VEK_DECLARE_FACTORY(Class)                        \
    VEK_PLUGIN_EXPORT Class* VEK_C_CALL CreateObjClass(); \
    static_assert(vekIsFactoryOf<Class>(&CreateObjClass), \
                  "CreateObjClass has the factory's type and convention")

// The factory's usual body, in one source file: a new Class in tracked
// memory, or null when there is no block (the constructor does not run).
#define VEK_DEFINE_FACTORY(Class) \
    Class* VEK_C_CALL CreateObjClass() { return VEK_NEW Class(); }

// ---- [entity] ---------------------------------------------------------------

// Event codes the host passes to the routine that CreateCustomStatic stores
// in vekQEntityRef::eventRoutine. Any other code is the host's too: a routine
// ignores it and returns 0.
constexpr int32_t VEK_EVENT_DRAW = 2;     // draw the entity, any number of times while it lives
constexpr int32_t VEK_EVENT_RELEASE = 4;  // the last event: free the entity's instance

// CreateCustomStatic replaces the entity's flags word (vekQEntityRef::flags,
// offset 0x04) rather than combining with it: VEK_ENTITY_FLAGS_NOT_RENDERED
// for an entity whose class is not to be rendered, else 0. In the record of
// a projector that vekQWorld_AllocateProj returns, the plug-in sets
// VEK_PROJECTOR_FLAG and keeps the other bits. What the bits mean is the
// engine's.
constexpr uint32_t VEK_ENTITY_FLAGS_NOT_RENDERED = 0x200u;
constexpr uint32_t VEK_PROJECTOR_FLAG = 0x04000000u;

// The entity record (vekQEntityRef) is the host's; the plug-in writes only
// its flags, eventRoutine and instance fields. The instance the record
// points at (offset 0x28) is the plug-in's to free on VEK_EVENT_RELEASE;
// clearing the pointer there makes a later event for the entity find
// nothing.

// ---- [params] ---------------------------------------------------------------

// The host writes a text parameter's value into the field its record points
// at: up to VEK_PARAM_TEXT_SIZE bytes, terminator included. A shorter field
// lets a long value run over the fields after it.
//
// A PARAM_STRING record bound to a character field of the class, from the
// ordinary heap, or null when it has no room. Compiles only for a field of
// at least VEK_PARAM_TEXT_SIZE bytes:
//   char shaderName[VEK_PARAM_TEXT_SIZE];
//   AddParam(NewTextParam("shader", shaderName, -1));
// (vekParam's own (name, char*, extra) constructor takes any pointer and
// cannot tell the field's size.)
template <size_t Size>
vekParam* NewTextParam(const char* name, char (&field)[Size], intptr_t extra) {
    static_assert(Size >= VEK_PARAM_TEXT_SIZE,
                  "a text parameter's field must hold VEK_PARAM_TEXT_SIZE (64) bytes: "
                  "the host writes values up to that size into it");
    return new vekParam(name, field, extra);
}

// ---- [requests] -------------------------------------------------------------
//
// A plug-in asks the world library for a projector (vekQWorld_AllocateProj)
// and an omni light (vekQWorld_CreateOmniLight), usually once per entity from
// CreateCustomStatic; vekEngine.h gives their arguments one by one. Both
// belong to the engine: the plug-in keeps no pointer to them and never frees
// them.
//
// The axis vector. The omni light reads the entity's "axis" key and picks
// the vector by the key's first letter, lower-cased:
//   'x'                              (1, 0, 0)
//   'y'                              (0, 0, 1)
//   'z', any other, empty, no key    (0, 1, 0)
// The letter changes in the key's own text, which vekQWorld_GetStringValue
// hands out for the caller to lower-case in place.

#endif  // VEK_PLUGIN_H
