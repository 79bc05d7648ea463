// The POSIX side of the guard around a guest, a plug-in's calls run by
// RunGuest: a crash in them, a signal sent to end the run, and an exit by
// any way (exit, _exit, a raw exit_group system call), which a seccomp
// filter traps unless the host's own exit passes its two words, all come
// back to RunGuest's caller with how the guest ended.
#include <dlfcn.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "platform/HostPlatform.h"
#include "platform/PosixShared.h"

namespace vekHostPlatform {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
// Signals that end a process, sent to it: RunGuest comes back from them too
// once GuardProcessEnds has run.
constexpr int kEndingSignals[] = {SIGTERM, SIGALRM};

// The way back from a guest's end, and what the handlers found. Set only
// by the host's one thread that calls the guest, which is also the thread
// a synchronous fault is delivered to.
sigjmp_buf guestReturn;
volatile sig_atomic_t guestArmed = 0;
volatile sig_atomic_t guestSignal = 0;
uintptr_t guestAddress = 0;
bool guestHandlersSet = false;
bool processEndsGuarded = false;
// The thread that calls the guest, its process (a process the guest forks
// inside a call is not it), and what a trapped end of the process by a
// system call held.
volatile pid_t guestThread = 0;
volatile pid_t guestProcess = 0;
volatile long guestEndStatus = 0;
volatile sig_atomic_t guestEndedByCall = 0;
// Another thread ended the process while a call ran: it waits for ever and
// the calling thread is sent SIGSYS to come back.
volatile sig_atomic_t otherThreadEnded = 0;

// A guest set a handler of one of its signals; the host sets its own
// again after the call. settingOwnHandlers: the host is doing so itself.
volatile sig_atomic_t settingOwnHandlers = 0;

// The two words the host's own exit system calls carry, and the filter
// lets through; any other such call is trapped (SIGSYS).
uint32_t passWords[2] = {0, 0};

pid_t ThreadNumber() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The instruction that faulted; 0 where this side cannot read it.
uintptr_t FaultingInstruction(void* context) {
    const auto* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.pc);
#else
    (void)machine;
    return 0;
#endif
}

// The arguments of a trapped system call, and where its result goes.
struct TrappedArguments {
    long values[4] = {0, 0, 0, 0};
};

TrappedArguments SystemCallArguments(void* context) {
    const auto* machine = static_cast<const ucontext_t*>(context);
    TrappedArguments arguments;
#if defined(__x86_64__)
    const int registers[] = {REG_RDI, REG_RSI, REG_RDX, REG_R10};
    for (int i = 0; i < 4; ++i)
        arguments.values[i] = static_cast<long>(machine->uc_mcontext.gregs[registers[i]]);
#elif defined(__i386__)
    const int registers[] = {REG_EBX, REG_ECX, REG_EDX, REG_ESI};
    for (int i = 0; i < 4; ++i)
        arguments.values[i] = static_cast<long>(machine->uc_mcontext.gregs[registers[i]]);
#elif defined(__aarch64__)
    for (int i = 0; i < 4; ++i)
        arguments.values[i] = static_cast<long>(machine->uc_mcontext.regs[i]);
#else
    (void)machine;
#endif
    return arguments;
}

void SetSystemCallResult(void* context, long result) {
    auto* machine = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    machine->uc_mcontext.gregs[REG_RAX] = result;
#elif defined(__i386__)
    machine->uc_mcontext.gregs[REG_EAX] = static_cast<greg_t>(result);
#elif defined(__aarch64__)
    machine->uc_mcontext.regs[0] = static_cast<unsigned long long>(result);
#else
    (void)machine;
    (void)result;
#endif
}

#if defined(__x86_64__)
constexpr uint32_t kNativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr uint32_t kNativeArchitecture = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr uint32_t kNativeArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kNativeArchitecture = 0;
#endif

[[noreturn]] void EndAsIfUnhandled(int signal) { EndAsStopped(signal); }

void OnGuestCrash(int signal, siginfo_t* /*info*/, void* context) {
    // Not the guest's: the default action, as if no handler were set.
    if (guestArmed == 0) EndAsIfUnhandled(signal);
    guestArmed = 0;
    guestSignal = signal;
    guestAddress = FaultingInstruction(context);
    siglongjmp(guestReturn, 1);
}

// SIGTERM, SIGALRM: in a call, the run ends with what it has; outside one,
// as the system would end it.
void OnEndingSignal(int signal) {
    if (guestArmed == 0 || ThreadNumber() != guestThread) EndAsIfUnhandled(signal);
    guestArmed = 0;
    guestSignal = -signal;
    siglongjmp(guestReturn, 1);
}

// si_code of a SIGSYS the filter raised (SYS_SECCOMP, which not every
// C library's headers name).
constexpr int kTrappedByFilter = 1;

// An exit system call the filter trapped, or the calling thread sent back
// by another thread that made one.
void OnTrappedCall(int /*signal*/, siginfo_t* info, void* context) {
    const bool inCall = guestArmed != 0 && ThreadNumber() == guestThread;
    if (info->si_code != kTrappedByFilter) {
        if (inCall && otherThreadEnded != 0) {
            guestArmed = 0;
            guestEndedByCall = 1;
            siglongjmp(guestReturn, 2);
        }
        return;
    }
    if (info->si_arch != kNativeArchitecture || info->si_syscall < 0) {
        // A system call in another architecture's numbering: the host makes none.
        if (!inCall) EndAsIfUnhandled(SIGSYS);
        guestArmed = 0;
        guestSignal = SIGSYS;
        guestAddress = FaultingInstruction(context);
        siglongjmp(guestReturn, 1);
    }
    const TrappedArguments arguments = SystemCallArguments(context);
    if (info->si_syscall == SYS_rt_sigaction) {
        // A handler of the guest's signals set: let through, and set back
        // once the call in progress returns.
        if (settingOwnHandlers == 0) detail::guestHandlersChanged = 1;
        const long result = syscall(
            SYS_rt_sigaction, arguments.values[0], arguments.values[1], arguments.values[2],
            arguments.values[3], static_cast<long>(passWords[0]), static_cast<long>(passWords[1]));
        SetSystemCallResult(context, result < 0 ? -errno : result);
        return;
    }
#if defined(__i386__)
    if (info->si_syscall == SYS_signal || info->si_syscall == SYS_sigaction) {
        SetSystemCallResult(context, -EPERM);
        return;
    }
#endif
    const long status = arguments.values[0];
    if (inCall) {
        guestArmed = 0;
        guestEndStatus = status;
        guestEndedByCall = 1;
        siglongjmp(guestReturn, 2);
    }
    if (guestArmed != 0 && info->si_syscall == SYS_exit_group && getpid() == guestProcess) {
        // The process's end, from a thread the guest started while its call
        // runs: the call is brought back instead, and this thread waits.
        guestEndStatus = status;
        otherThreadEnded = 1;
        syscall(SYS_tgkill, getpid(), guestThread, SIGSYS);
        for (;;) pause();
    }
    // The host's own end, or a thread's: made again, let through.
    syscall(info->si_syscall, status, static_cast<long>(passWords[0]),
            static_cast<long>(passWords[1]));
}

void OnGuestExit() {
    if (guestArmed == 0) return;
    guestArmed = 0;
    siglongjmp(guestReturn, 2);
}

// "libcusSpot.so+0x1a2b": the binary holding the address and the offset
// into it, or the bare address.
std::string PlaceOf(uintptr_t address) {
    char hex[2 * sizeof address + 1];
    Dl_info info{};
    if (address != 0 && dladdr(reinterpret_cast<void*>(address), &info) != 0 &&
        info.dli_fname != nullptr && info.dli_fbase != nullptr) {
        const char* slash = std::strrchr(info.dli_fname, '/');
        const char* file = slash != nullptr ? slash + 1 : info.dli_fname;
        std::snprintf(
            hex, sizeof hex, "%llx",
            static_cast<unsigned long long>(address - reinterpret_cast<uintptr_t>(info.dli_fbase)));
        return std::string(file) + "+0x" + hex;
    }
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(address));
    return std::string("0x") + hex;
}

bool SetHandler(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}

bool SetSimpleHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}

bool SetCrashHandlers() {
    settingOwnHandlers = 1;
    detail::guestHandlersChanged = 0;
    struct Done {
        ~Done() { settingOwnHandlers = 0; }
    } done;
    bool set = true;
    for (int signal : kCrashSignals) set = SetHandler(signal, OnGuestCrash) && set;
    if (processEndsGuarded) {
        set = SetHandler(SIGSYS, OnTrappedCall) && set;
        for (int signal : kEndingSignals) set = SetSimpleHandler(signal, OnEndingSignal) && set;
        set = SetSimpleHandler(SIGXFSZ, SIG_IGN) && set;
    }
    return set;
}

bool SetGuestHandlers() {
    // A fault from a stack overflow needs a stack of its own to be handled on.
    const std::size_t size = std::max<std::size_t>(static_cast<std::size_t>(SIGSTKSZ), 64 * 1024);
    // Kept for the process's life, and held here too, since a pointer only
    // the kernel holds reads as a leak to a leak checker.
    static void* alternateStack = std::malloc(size);
    stack_t alternate{};
    alternate.ss_sp = alternateStack;
    alternate.ss_size = size;
    if (alternate.ss_sp == nullptr || sigaltstack(&alternate, nullptr) != 0) return false;
    return SetCrashHandlers() && std::atexit(OnGuestExit) == 0;
}

// Disarmed however body leaves, an exception included.
void CallArmed(void (*body)(void*), void* argument) {
    struct Armed {
        Armed() { guestArmed = 1; }
        ~Armed() { guestArmed = 0; }
    } armed;
    body(argument);
}

// A seccomp program written with named places to jump to: each jump names
// the places its true and false ways go to, resolved once all are placed.
class FilterProgram {
public:
    void Load(uint32_t offset) { Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset), -1, -1); }
    void Return(uint32_t action) { Add(BPF_STMT(BPF_RET | BPF_K, action), -1, -1); }
    // Jumps to ifTrue or ifFalse (a place's number, or -1 for the next one).
    void Jump(uint16_t test, uint32_t value, int ifTrue, int ifFalse) {
        Add(BPF_JUMP(BPF_JMP | test | BPF_K, value, 0, 0), ifTrue, ifFalse);
    }
    void Place(int place) {
        if (places_.size() <= static_cast<std::size_t>(place))
            places_.resize(static_cast<std::size_t>(place) + 1);
        places_[static_cast<std::size_t>(place)] = code_.size();
    }
    std::vector<sock_filter> Resolved() const {
        std::vector<sock_filter> code = code_;
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (targets_[i].first >= 0) code[i].jt = Offset(i, targets_[i].first);
            if (targets_[i].second >= 0) code[i].jf = Offset(i, targets_[i].second);
        }
        return code;
    }

private:
    void Add(sock_filter instruction, int ifTrue, int ifFalse) {
        code_.push_back(instruction);
        targets_.emplace_back(ifTrue, ifFalse);
    }
    uint8_t Offset(std::size_t from, int place) const {
        return static_cast<uint8_t>(places_[static_cast<std::size_t>(place)] - from - 1);
    }
    std::vector<sock_filter> code_;
    std::vector<std::pair<int, int>> targets_;
    std::vector<std::size_t> places_;
};

// Where an argument's low word lies in seccomp_data (little-endian), and its high word.
constexpr uint32_t LowWord(int argument) {
    return static_cast<uint32_t>(offsetof(seccomp_data, args) +
                                 8 * static_cast<std::size_t>(argument));
}
constexpr uint32_t HighWord(int argument) { return LowWord(argument) + 4; }

// Lets the call through when its arguments first and first + 1 hold the
// pass words; jumps to trap otherwise.
void AllowWithPassWords(FilterProgram* filter, int first, int trap) {
    filter->Load(LowWord(first));
    filter->Jump(BPF_JEQ, passWords[0], -1, trap);
    filter->Load(LowWord(first + 1));
    filter->Jump(BPF_JEQ, passWords[1], -1, trap);
    filter->Return(SECCOMP_RET_ALLOW);
}

// Traps every exit and exit_group without the pass words in its second and
// third arguments, every rt_sigaction that sets a handler of one of the
// guest's signals without them in its fifth and sixth, and every system
// call of another numbering than this processor's own.
std::vector<sock_filter> EndsFilter() {
    enum Place { kTrap, kExitCall, kSignalCall, kSetsOurs, kPassedIn4 };
    FilterProgram filter;
    filter.Load(offsetof(seccomp_data, arch));
    filter.Jump(BPF_JEQ, kNativeArchitecture, -1, kTrap);
    filter.Load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    filter.Jump(BPF_JGE, 0x40000000u, kTrap, -1);  // the x32 numbering
#endif
#if defined(__i386__)
    // The old calls that set a handler: the host makes none.
    filter.Jump(BPF_JEQ, SYS_signal, kTrap, -1);
    filter.Jump(BPF_JEQ, SYS_sigaction, kTrap, -1);
#endif
    filter.Jump(BPF_JEQ, SYS_exit_group, kExitCall, -1);
    filter.Jump(BPF_JEQ, SYS_exit, kExitCall, -1);
    filter.Jump(BPF_JEQ, SYS_rt_sigaction, kSignalCall, -1);
    filter.Return(SECCOMP_RET_ALLOW);

    filter.Place(kExitCall);
    AllowWithPassWords(&filter, 1, kTrap);

    filter.Place(kSignalCall);
    filter.Load(LowWord(0));
    for (int signal : kCrashSignals)
        filter.Jump(BPF_JEQ, static_cast<uint32_t>(signal), kSetsOurs, -1);
    for (int signal : kEndingSignals)
        filter.Jump(BPF_JEQ, static_cast<uint32_t>(signal), kSetsOurs, -1);
    filter.Jump(BPF_JEQ, SIGSYS, kSetsOurs, -1);
    filter.Jump(BPF_JEQ, SIGXFSZ, kSetsOurs, -1);
    filter.Return(SECCOMP_RET_ALLOW);
    // Asking for the handler alone (a null action) is let through.
    filter.Place(kSetsOurs);
    filter.Load(LowWord(1));
    filter.Jump(BPF_JEQ, 0, -1, kPassedIn4);
    filter.Load(HighWord(1));
    filter.Jump(BPF_JEQ, 0, -1, kPassedIn4);
    filter.Return(SECCOMP_RET_ALLOW);
    filter.Place(kPassedIn4);
    AllowWithPassWords(&filter, 4, kTrap);

    filter.Place(kTrap);
    filter.Return(SECCOMP_RET_TRAP);
    return filter.Resolved();
}

}  // namespace

bool GuardProcessEnds(std::string* error) {
    if (processEndsGuarded) return true;
    signal(SIGXFSZ, SIG_IGN);
    // The leak check's tracer blocks every signal and sets handlers of its
    // own: a call the filter trapped there would kill it, and the check
    // would wait for it for ever. The sanitizer takes such an end for its
    // own report anyway.
    if (UnderSanitizer()) return true;
    if (kNativeArchitecture == 0) {
        *error = "no seccomp filter is written for this processor";
        return false;
    }
    if (getrandom(passWords, sizeof passWords, 0) != static_cast<ssize_t>(sizeof passWords)) {
        *error = std::string("getrandom: ") + std::strerror(errno);
        return false;
    }
    const std::vector<sock_filter> program = EndsFilter();
    sock_fprog filter{static_cast<unsigned short>(program.size()),
                      const_cast<sock_filter*>(program.data())};
    // The handler first: a trapped call with none set would end the process.
    if (!SetHandler(SIGSYS, OnTrappedCall)) {
        *error = std::string("sigaction: ") + std::strerror(errno);
        return false;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0) {
        *error = std::string("seccomp: ") + std::strerror(errno);
        return false;
    }
    processEndsGuarded = true;
    if (guestHandlersSet) SetCrashHandlers();
    return true;
}

void EndProcessNow(int status) {
    if (processEndsGuarded)
        syscall(SYS_exit_group, static_cast<long>(status), static_cast<long>(passWords[0]),
                static_cast<long>(passWords[1]));
    _exit(status);
}

namespace detail {

volatile sig_atomic_t guestHandlersChanged = 0;

void PutGuestHandlersBack() {
    // Only a guest's change is seen, by the filter; without the filter the
    // handlers are set again as RunGuest returns.
    if (guestHandlersSet) SetCrashHandlers();
}

}  // namespace detail

GuestEnd RunGuest(void (*body)(void*), void* argument, GuestLastWords /*lastWords*/,
                  int /*exitStatus*/) {
    GuestEnd end;
    if (!guestHandlersSet) guestHandlersSet = SetGuestHandlers();
    guestThread = ThreadNumber();
    guestProcess = getpid();
    if (sigsetjmp(guestReturn, 1) == 0) {
        CallArmed(body, argument);
        return end;
    }
    // Back from a handler: guestSignal tells which.
    if (guestSignal > 0) {
        end.kind = GuestEnd::Kind::kCrashed;
        end.what = std::string(SignalName(guestSignal)) + " at " + PlaceOf(guestAddress);
    } else if (guestSignal < 0) {
        end.kind = GuestEnd::Kind::kSignalled;
        end.what = SignalName(-guestSignal);
    } else if (guestEndedByCall != 0) {
        end.kind = GuestEnd::Kind::kExited;
        end.what = std::string(otherThreadEnded != 0 ? "_exit or exit_group from another thread"
                                                     : "_exit or exit_group") +
                   " with status " + vekHost::IntText(static_cast<int>(guestEndStatus));
    } else {
        end.kind = GuestEnd::Kind::kExited;
        end.what = "exit";
    }
    guestSignal = 0;
    guestEndedByCall = 0;
    // The handlers as they were: the guest may have changed them before it ended.
    SetCrashHandlers();
    return end;
}

}  // namespace vekHostPlatform
