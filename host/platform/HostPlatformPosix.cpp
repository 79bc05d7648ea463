// The POSIX side of the host's platform seam: dlopen, /proc/self/exe, the
// heap readied for a large run, the report's own stream, the guard around
// a guest that crashes or ends the process, and threads. Child processes
// are in ProcessesPosix.cpp.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/membarrier.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <setjmp.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "platform/HostPlatform.h"
#include "platform/PosixShared.h"

namespace vekHostPlatform {

void* OpenLibrary(const std::string& path, std::string* error) {
    // dlopen searches the library path for a name without a slash; the
    // host means a file in the current folder.
    const std::string target = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    void* library = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) {
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : "dlopen failed";
    }
    return library;
}

SymbolAddress FindSymbol(void* library, const char* name) {
    return reinterpret_cast<SymbolAddress>(dlsym(library, name));
}

void CloseLibrary(void* library) {
    if (library != nullptr) dlclose(library);
}

std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            return path.substr(0, path.rfind('/') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string LibraryFileName(const std::string& name) { return "lib" + name + ".so"; }

const char* TextFileLineEnd() { return "\n"; }

std::string LastSystemErrorText() { return std::strerror(errno); }

// A signal, not a status, tells of an abort here.
std::string ExitStatusMeaning(int /*status*/) { return std::string(); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void PrepareHeapForLargeRun(std::size_t peakBytes) {
#if defined(__GLIBC__)
    // glibc gives a block of 128 KiB or more a mapping of its own and
    // unmaps it when freed, and gives a free top of the heap back: every
    // page of the next block, a vector grown by doubling say, is then
    // cleared by the system again. Kept in the heap they are taken again
    // as they are.
    constexpr std::size_t kLargestAdvised = std::size_t{1} << 30;  // fits mallopt's int
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kLargestAdvised));
    // The heap is grown once to the run's size, and large pages are asked
    // for over it before any of it is touched: a fault then clears 2 MiB,
    // not 4 KiB. The block is let go at once; its pages are only reserved.
    const std::size_t reserve = std::min(peakBytes, kLargestAdvised);
    const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* const block = std::malloc(reserve);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(block);
    const uintptr_t first = (before + pageSize - 1) / pageSize * pageSize;
    if (block != nullptr && after > first)
        madvise(reinterpret_cast<void*>(first), after - first, MADV_HUGEPAGE);
#else
    (void)peakBytes;
#endif
}

namespace {

struct ThreadStart {
    void (*body)(void*);
    void* argument;
};

void* RunThread(void* start) {
    const ThreadStart copy = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    copy.body(copy.argument);
    return nullptr;
}

}  // namespace

// ---- the host's own output ----------------------------------------------------

std::FILE* KeepStandardOutputAside(std::string* error) {
    std::fflush(stdout);
    const int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (kept < 0) {
        *error = std::string("cannot copy standard output: ") + std::strerror(errno);
        return nullptr;
    }
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        *error =
            std::string("cannot point standard output at standard error: ") + std::strerror(errno);
        close(kept);
        return nullptr;
    }
    std::FILE* stream = fdopen(kept, "w");
    if (stream == nullptr) {
        *error = std::string("cannot open a stream on standard output: ") + std::strerror(errno);
        close(kept);
    }
    return stream;
}

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

// ---- a guest that ends the process --------------------------------------------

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

// ---- threads -----------------------------------------------------------------

std::vector<ThreadInfo> ProcessThreads() {
    std::vector<ThreadInfo> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return threads;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        ThreadInfo thread;
        thread.id = std::strtoull(entry->d_name, nullptr, 10);
        const int fd = open(("/proc/self/task/" + std::string(entry->d_name) + "/comm").c_str(),
                            O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char name[64];
            const ssize_t got = read(fd, name, sizeof name - 1);
            if (got > 0) thread.name.assign(name, static_cast<std::size_t>(got));
            while (!thread.name.empty() && thread.name.back() == '\n') thread.name.pop_back();
            close(fd);
        }
        threads.push_back(thread);
    }
    closedir(tasks);
    return threads;
}

bool ReadyProcessBarrier() {
    static const bool ready =
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return ready;
}

void ProcessBarrier() { syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0); }

// ---- the report's own stream --------------------------------------------------

long CurrentProcessId() { return static_cast<long>(getpid()); }

FileIdentity IdentityOf(std::FILE* stream) {
    FileIdentity identity;
    struct stat status {};
    if (stream == nullptr || fstat(fileno(stream), &status) != 0) return identity;
    identity.known = true;
    identity.device = static_cast<unsigned long long>(status.st_dev);
    identity.file = static_cast<unsigned long long>(status.st_ino);
    return identity;
}

bool StartDetachedThread(void (*body)(void*), void* argument, std::string* error) {
    auto* start = new ThreadStart{body, argument};
    pthread_t thread;
    const int failed = pthread_create(&thread, nullptr, RunThread, start);
    if (failed != 0) {
        delete start;
        *error = std::strerror(failed);
        return false;
    }
    pthread_detach(thread);
    return true;
}

void SleepMilliseconds(int milliseconds) {
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
}

}  // namespace vekHostPlatform
