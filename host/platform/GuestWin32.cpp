// The Win32 side of RunGuest: a guest that faults or ends the process comes
// back to RunGuest, as on POSIX, so that the host can still write its
// report.
//
//   an exception       the process's unhandled-exception filter notes it
//                      and jumps back (longjmp: the C runtime's unwinds the
//                      structured-exception frames it leaves). Handled
//                      there, it never reaches the system's debugger (under
//                      wine, winedbg and its "starting debugger" lines).
//   a stack overflow   a vectored handler, the first to run, sends the
//                      thread to a part of its stack well above the
//                      overflow (the system may leave one page for all the
//                      handlers), where it is noted; then the same jump,
//                      and the guard page put back after it.
//   abort              the guest's import of it, and SIGABRT, which the C
//                      runtime's abort raises first (std::terminate calls
//                      it from a runtime linked into the guest).
//   ending the process ExitProcess, TerminateProcess of the process itself,
//                      ExitThread on the thread in the call, and the C
//                      runtimes' exit, _exit, _Exit and quick_exit: the
//                      guest's imports of each point at a recorder here
//                      (ReplaceImports), which passes the call on when no
//                      guest call runs.
//
// From another thread of the guest's the end is the same: the thread in
// the call is stopped, sent to the jump back, and let go, and the ending
// thread ends itself (a thread in a wait takes its new context only as the
// wait ends, and a call that waits for the ending thread sees it end).
// Where that cannot be done, the last words are said and the process ends
// with the status given.
#include <malloc.h>
#include <windows.h>

#include <csetjmp>
#include <csignal>
#include <cstdlib>

#include <string>
#include <vector>

#include "platform/GuestWin32.h"
#include "platform/HostPlatform.h"
#include "platform/ImportPatch.h"

namespace vekHostPlatform {

namespace {

using win32::GuestFault;

// How far below RunGuest's frame a stack overflow lands.
constexpr DWORD kLandingBelowRunGuest = 16 * 1024;

struct Guest {
    volatile bool armed = false;
    volatile LONG ending = 0;  // the first end wins; a second waits
    bool abandoned = false;    // a guest's call ended and was given up
    DWORD threadId = 0;
    HANDLE thread = nullptr;
    std::jmp_buf back;
    GuestFault fault;
    GuestLastWords lastWords = nullptr;
    int exitStatus = 0;
    bool hooksSet = false;
    // A stack overflow is noted here, well above the overflow: below
    // RunGuest's own frame, over frames of the call that are given up.
    DWORD landingStack = 0;
    DWORD overflowStack = 0;
    const void* overflowAt = nullptr;
};
Guest guest;

GuestEnd EndOf(const GuestFault& fault) {
    GuestEnd end;
    end.kind =
        fault.kind == GuestFault::Kind::kExit ? GuestEnd::Kind::kExited : GuestEnd::Kind::kCrashed;
    end.what = win32::Describe(fault);
    return end;
}

[[noreturn]] void JumpBack() { std::longjmp(guest.back, 1); }

// Ends the guest's call with the fault already noted in guest.fault.
[[noreturn]] void EndGuestCall() {
    if (GetCurrentThreadId() == guest.threadId) JumpBack();
    // Another thread: the one in the call is sent to the jump back.
    if (SuspendThread(guest.thread) != static_cast<DWORD>(-1)) {
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        if (GetThreadContext(guest.thread, &context) != 0) {
            // Below whatever the thread was doing, aligned as a call leaves it.
            context.Esp = ((context.Esp - 256) & ~DWORD{15}) - 4;
            context.Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&JumpBack));
            if (SetThreadContext(guest.thread, &context) != 0) {
                ResumeThread(guest.thread);
                ExitThread(0);
            }
        }
        ResumeThread(guest.thread);
    }
    guest.lastWords(EndOf(guest.fault));
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(guest.exitStatus));
    for (;;) Sleep(INFINITE);
}

// True for the first end of a call in progress; a later end, on another
// thread, never comes back.
bool TakeEnd() {
    if (!guest.armed) return false;
    if (InterlockedExchange(&guest.ending, 1) != 0)
        for (;;) Sleep(INFINITE);
    return true;
}

[[noreturn]] void LandAfterOverflow() {
    win32::NoteFault(EXCEPTION_STACK_OVERFLOW, guest.overflowAt, guest.overflowStack, &guest.fault);
    JumpBack();
}

// First of all handlers, while the overflow's last page is the only stack
// there is: the thread is sent on at once to a part of its stack above.
LONG WINAPI OnStackOverflow(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW ||
        GetCurrentThreadId() != guest.threadId || !guest.armed ||
        InterlockedExchange(&guest.ending, 1) != 0)
        return EXCEPTION_CONTINUE_SEARCH;
    guest.overflowStack = exception->ContextRecord->Esp;
    guest.overflowAt = exception->ExceptionRecord->ExceptionAddress;
    exception->ContextRecord->Esp = guest.landingStack;
    exception->ContextRecord->Eip =
        static_cast<DWORD>(reinterpret_cast<uintptr_t>(&LandAfterOverflow));
    return EXCEPTION_CONTINUE_EXECUTION;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    // Outside the guest's calls the process ends with the exception's code,
    // as the system would end it, without a debugger; after a call given
    // up (the guest's static objects or DllMain failing as the process
    // ends), with the status its end was told with.
    if (!TakeEnd()) {
        if (guest.abandoned)
            TerminateProcess(GetCurrentProcess(), static_cast<UINT>(guest.exitStatus));
        return EXCEPTION_EXECUTE_HANDLER;
    }
    win32::NoteException(*exception, &guest.fault);
    EndGuestCall();
}

void OnAbortSignal(int) {
    if (!TakeEnd()) {
        std::signal(SIGABRT, SIG_DFL);
        std::raise(SIGABRT);
        return;
    }
    win32::NoteCall(GuestFault::Kind::kAbort, "abort()", nullptr, &guest.fault);
    EndGuestCall();
}

// An exit the recorders did not see (the guest called it through another
// library): the C runtime is inside exit and holds its lock, so the last
// words are said here and the process ends.
void OnGuestExit() {
    if (!TakeEnd()) return;
    win32::NoteCall(GuestFault::Kind::kExit, "exit", nullptr, &guest.fault);
    guest.lastWords(EndOf(guest.fault));
    std::_Exit(guest.exitStatus);
}

// ---- the guest's imports of the ways out ---------------------------------------

const void* realExitProcess = nullptr;
const void* realTerminateProcess = nullptr;
const void* realExitThread = nullptr;
const void* realExit = nullptr;
const void* realUnderscoreExit = nullptr;
const void* realCapitalExit = nullptr;
const void* realQuickExit = nullptr;
const void* realAbort = nullptr;

template <typename F>
F Real(const void* function) {
    return reinterpret_cast<F>(const_cast<void*>(function));
}

[[noreturn]] void EndByCall(GuestFault::Kind kind, const char* call, const void* caller) {
    win32::NoteCall(kind, call, caller, &guest.fault);
    EndGuestCall();
}

void WINAPI GuestExitProcess(UINT code) {
    if (TakeEnd()) EndByCall(GuestFault::Kind::kExit, "ExitProcess", __builtin_return_address(0));
    Real<void(WINAPI*)(UINT)>(realExitProcess)(code);
}

BOOL WINAPI GuestTerminateProcess(HANDLE process, UINT code) {
    const bool self =
        process == GetCurrentProcess() || GetProcessId(process) == GetCurrentProcessId();
    if (self && TakeEnd())
        EndByCall(GuestFault::Kind::kExit, "TerminateProcess", __builtin_return_address(0));
    return Real<BOOL(WINAPI*)(HANDLE, UINT)>(realTerminateProcess)(process, code);
}

void WINAPI GuestExitThread(DWORD code) {
    if (GetCurrentThreadId() == guest.threadId && TakeEnd())
        EndByCall(GuestFault::Kind::kExit, "ExitThread", __builtin_return_address(0));
    Real<void(WINAPI*)(DWORD)>(realExitThread)(code);
}

template <const void** real, const char* kName>
void __cdecl GuestCrtExit(int code) {
    if (TakeEnd()) EndByCall(GuestFault::Kind::kExit, kName, __builtin_return_address(0));
    Real<void(__cdecl*)(int)> (*real)(code);
}

void __cdecl GuestAbort() {
    if (TakeEnd()) EndByCall(GuestFault::Kind::kAbort, "abort()", __builtin_return_address(0));
    Real<void(__cdecl*)()>(realAbort)();
}

constexpr char kExitName[] = "exit";
constexpr char kUnderscoreExitName[] = "_exit";
constexpr char kCapitalExitName[] = "_Exit";
constexpr char kQuickExitName[] = "quick_exit";

}  // namespace

namespace win32 {

// What cannot be pointed stays as it was; the guest's end by it is then the
// process's.
void WatchGuestExits(HMODULE library) {
    const std::vector<ImportReplacement> replacements = {
        {"ExitProcess", reinterpret_cast<const void*>(&GuestExitProcess), &realExitProcess},
        {"TerminateProcess", reinterpret_cast<const void*>(&GuestTerminateProcess),
         &realTerminateProcess},
        {"ExitThread", reinterpret_cast<const void*>(&GuestExitThread), &realExitThread},
        {"exit", reinterpret_cast<const void*>(&GuestCrtExit<&realExit, kExitName>), &realExit},
        {"_exit",
         reinterpret_cast<const void*>(&GuestCrtExit<&realUnderscoreExit, kUnderscoreExitName>),
         &realUnderscoreExit},
        {"_Exit", reinterpret_cast<const void*>(&GuestCrtExit<&realCapitalExit, kCapitalExitName>),
         &realCapitalExit},
        {"quick_exit", reinterpret_cast<const void*>(&GuestCrtExit<&realQuickExit, kQuickExitName>),
         &realQuickExit},
        {"abort", reinterpret_cast<const void*>(&GuestAbort), &realAbort},
    };
    std::vector<bool> replaced;
    std::string error;
    ReplaceImports(library, replacements, &replaced, &error);
}

}  // namespace win32

void win32::InstallGuestHandlers() {
    if (guest.hooksSet) return;
    SetUnhandledExceptionFilter(OnUnhandledException);
    AddVectoredExceptionHandler(1, OnStackOverflow);
    guest.hooksSet = std::atexit(OnGuestExit) == 0;
}

GuestEnd RunGuest(void (*body)(void*), void* argument, GuestLastWords lastWords, int exitStatus) {
    guest.lastWords = lastWords;
    guest.exitStatus = exitStatus;
    win32::InstallGuestHandlers();
    // The C runtime sets SIGABRT back to its default each time it is raised.
    std::signal(SIGABRT, OnAbortSignal);
    if (guest.thread == nullptr || guest.threadId != GetCurrentThreadId()) {
        if (guest.thread != nullptr) CloseHandle(guest.thread);
        guest.thread = nullptr;
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &guest.thread,
                        0, FALSE, DUPLICATE_SAME_ACCESS);
        guest.threadId = GetCurrentThreadId();
    }
    const volatile char mark = 0;
    guest.landingStack =
        ((static_cast<DWORD>(reinterpret_cast<uintptr_t>(&mark)) - kLandingBelowRunGuest) &
         ~DWORD{15}) -
        4;
    guest.ending = 0;
    if (setjmp(guest.back) == 0) {
        guest.armed = true;
        try {
            body(argument);
        } catch (...) {
            guest.armed = false;
            throw;
        }
        guest.armed = false;
        return GuestEnd{};
    }
    guest.armed = false;
    guest.abandoned = true;
    if (guest.fault.kind == GuestFault::Kind::kException &&
        guest.fault.code == EXCEPTION_STACK_OVERFLOW)
        _resetstkoflw();
    return EndOf(guest.fault);
}

}  // namespace vekHostPlatform
