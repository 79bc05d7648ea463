// The light class from a plug-in whose CreateCustomStatic ends its process
// in one of the ways Windows has, named by the compile definition
// VEK_ENDING_<name>: each build is its own DLL (tests/fixture-plugins/CMakeLists.txt
// lists them), and tests/host/vekhost/WindowsEndsTest.cpp runs vekhost run
// and validate on each. Windows only.
//
//   exit_process_thread  a thread of its own calls ExitProcess(0) while the
//                        call waits for it
//   terminate_self       TerminateProcess of its own process, status 0
//   underscore_exit      _exit(0)
//   crt_exit             exit(4)
//   exit_thread          ExitThread(0) on the host's thread
//   stack_overflow       recurses until the stack is gone
//   abort_call           abort()
//   access_violation     writes through a null pointer
#include <windows.h>

#include <stdlib.h>

#include "cusOmni2.h"

namespace {

[[maybe_unused]] DWORD WINAPI ExitFromThread(LPVOID) { ExitProcess(0); }

// Each frame holds a buffer the compiler cannot drop.
[[maybe_unused]] int Recurse(volatile int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return depth < 0 ? 0 : Recurse(depth + 1) + frame[0];
}

class EndingClass : public vekOmni2Class {
public:
    long CreateCustomStatic(vekQEntityRef*, void*) override {
#if defined(VEK_ENDING_exit_process_thread)
        HANDLE thread = CreateThread(nullptr, 0, ExitFromThread, nullptr, 0, nullptr);
        if (thread != nullptr) WaitForSingleObject(thread, INFINITE);
#elif defined(VEK_ENDING_terminate_self)
        TerminateProcess(GetCurrentProcess(), 0);
#elif defined(VEK_ENDING_underscore_exit)
        _exit(0);
#elif defined(VEK_ENDING_crt_exit)
        exit(4);
#elif defined(VEK_ENDING_exit_thread)
        ExitThread(0);
#elif defined(VEK_ENDING_stack_overflow)
        return Recurse(0);
#elif defined(VEK_ENDING_abort_call)
        abort();
#elif defined(VEK_ENDING_access_violation)
        volatile int* nowhere = nullptr;
        *nowhere = 1;
#else
#error "define VEK_ENDING_<name> with one of the names above"
#endif
        return 0;
    }
};

}  // namespace

vekOmni2Class* CreateObjClass() { return VEK_NEW EndingClass(); }
