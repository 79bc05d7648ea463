// GuestWin32.h - the Win32 side's own view of its guests: the libraries
// loaded as guests, what it notes of a guest's fault at the moment it
// happens, and the words for it once the host is back on a sound stack.
//
// Noting reads only memory it checks first and allocates nothing: it runs
// in an exception filter, perhaps with the stack all but used up. Naming
// the places (the files' symbols, a PDB) waits for Describe.
#ifndef VEKHOST_PLATFORM_GUESTWIN32_H
#define VEKHOST_PLATFORM_GUESTWIN32_H

#include <windows.h>

#include <dbghelp.h>

#include <cstdint>
#include <string>

namespace vekHostPlatform::win32 {

// The system's short name of an exception code: "access violation".
const char* ExceptionName(DWORD code);

// A library the host loaded as a guest (OpenLibrary), whose frames a fault
// is named by; and one it has closed.
void AddGuestModule(HMODULE module);
void RemoveGuestModule(HMODULE module);
// The process's handlers of a guest's end (GuestWin32.cpp), once: from
// then on an exception no one handles ends the process without the
// system's debugger, inside a guest's call or not. RunGuest installs them;
// a check's child does before anything else.
void InstallGuestHandlers();
// Points the guest's imports of the ways out of a process (ExitProcess,
// exit, abort, ...) at RunGuest's recorders (GuestWin32.cpp).
void WatchGuestExits(HMODULE library);

struct GuestFault {
    enum class Kind { kException, kAbort, kExit };
    Kind kind = Kind::kException;
    DWORD code = 0;                 // kException: the exception's code
    const void* address = nullptr;  // where it was raised, or the call was made
    const void* guestFrame =
        nullptr;                // the first place inside a guest module, walking up the stack
    bool frameReturns = false;  // guestFrame is a return address (named by the call before it)
    const char* call = "";      // kAbort, kExit: the function called ("ExitProcess", "_exit")
    bool cxx = false;           // a C++ exception of Microsoft's runtime (0xE06D7363)
    char thrownType[256] =
        {};  // its type's decorated name, ".?AVGlowError@@"; empty when unreadable
};

// The exception as it reached the filter.
void NoteException(const EXCEPTION_POINTERS& exception, GuestFault* fault);
// An exception whose stack pointer was stackPointer when it was raised,
// noted from another stack (a stack overflow's).
void NoteFault(DWORD code, const void* address, uintptr_t stackPointer, GuestFault* fault);
// A call to abort or to an exit function; caller is its return address.
void NoteCall(GuestFault::Kind kind, const char* call, const void* caller, GuestFault* fault);

// "a C++ exception left the plug-in: GlowError, thrown at
// GlowClass::CreateCustomStatic(vekQEntityRef*, void*)+0x1f in cusGlow.dll";
// "access violation at cusSpot.dll+0x1a2b"; "ExitProcess" (an exit names
// only its call).
std::string Describe(const GuestFault& fault);

// The functions of dbghelp the host uses, loaded at their first use: a
// DLL of every Windows, but not one a program need import. Each is null
// where it could not be found (ImportPatchWin32.cpp).
struct DbgHelp {
    decltype(&::UnDecorateSymbolName) UnDecorateSymbolName = nullptr;
    decltype(&::SymSetOptions) SymSetOptions = nullptr;
    decltype(&::SymInitialize) SymInitialize = nullptr;
    decltype(&::SymSetSearchPath) SymSetSearchPath = nullptr;
    decltype(&::SymLoadModuleEx) SymLoadModuleEx = nullptr;
    decltype(&::SymFromAddr) SymFromAddr = nullptr;
};
const DbgHelp& DbgHelpFunctions();

// A name in Microsoft's decoration as a person writes it:
// "GlowClass::CreateCustomStatic(vekQEntityRef*, void*)" for
// "?CreateCustomStatic@GlowClass@@UAEJPAUvekQEntityRef@@PAX@Z", through the
// system's undecorator, without access, return type, convention and the
// class-key words; the name as it is when it is not decorated or cannot be
// read (ImportPatchWin32.cpp).
std::string UndecoratedName(const std::string& name);

// ".?AVGlowError@@" as a person writes it: "GlowError"; the decorated name
// when it cannot be read.
std::string UndecoratedTypeName(const char* decorated);

}  // namespace vekHostPlatform::win32

#endif  // VEKHOST_PLATFORM_GUESTWIN32_H
