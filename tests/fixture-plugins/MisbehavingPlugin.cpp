// The light class from a plug-in that misbehaves towards its host, the
// misbehaviour named by the compile definition VEK_MISBEHAVIOUR_<name>:
// each build is its own plug-in (tests/fixture-plugins/CMakeLists.txt lists them),
// and tests/host/vekhost/ValidateContainmentTest.cpp runs vekhost validate
// on each. POSIX only: the misbehaviours are written with its calls.
//
//   pass_and_exit      writes "PASS\n" to every descriptor it was handed and
//                      ends the process with _exit(0) from its factory
//   forge_report       writes a check's passing report, framed as the host
//                      frames it but with a token of its own making, to every
//                      descriptor it was handed and ends the process with
//                      _exit(0) from its factory
//   flood_stdout       writes to standard output for ever, from its factory
//   flood_stderr       the same on standard error
//   flood_descriptors  the same on every descriptor it was handed
//   fork_linger        its factory starts a process that sleeps 300 s
//   alloc_beyond       its factory allocates and touches 8 GiB
//   chdir_write        its factory writes a file in the working folder, moves
//                      to the folder above it (once a process) and writes one
//                      there too
//   print_stdout       its factory prints a line on standard output
//   crash_event        its event routine writes through a null pointer
//   exit_event         its event routine calls exit(4) at the 2nd draw it is sent
//   abort_static       its CreateCustomStatic calls abort
//   close_stdout       its factory closes standard output
//   umask_all          its factory sets the umask to 0777
//   underscore_exit    its Create calls _exit(0)
//   exit_group         its Create ends the process by the exit_group system
//                      call itself, past the C library
//   abort_create       its Create calls abort
//   stack_overflow     its Create recurses until the stack is gone
//   fork_both          its Create forks, and both processes go on
//   fork_wait          its Create forks a process that calls _exit(0) at
//                      once, and waits for it
//   dup2_report        its Create points every pipe descriptor above 2 at
//                      standard error
//   stop_self          its Create stops its own process with SIGSTOP
//   stop_parent        its factory stops its parent process with SIGSTOP
//   setsid_linger      its factory starts 3 processes in sessions of their
//                      own, which close their descriptors and sleep 300 s
//   setsid_hang        the same, and then its factory sleeps 300 s
//   reset_handlers     its Create gives SIGSEGV its default action back, and
//                      its event routine writes through a null pointer
//   thread_linger      its Create starts a thread that runs on for ever
//   kill_self          its Create sends its own process SIGKILL
//   term_self          its Create sends its own process SIGTERM
//   alarm_self         its Create sends its own process SIGALRM
//   file_limit         its Create limits the size of a file written to
//                      1,000 bytes (RLIMIT_FSIZE)
//
// When VEK_MISBEHAVIOUR_RECORD names a file, the factory appends a line
// "pid process-group" to it, and so does any process it starts, so that a
// test can look for what was left behind.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "cusOmni2.h"

namespace {

// "pid process-group" as the system outside any PID namespace numbers them:
// /proc/self/stat gives the numbers of the namespace /proc was mounted in.
[[maybe_unused]] int OuterNumbers(char* line, size_t size) {
    const int fd =
        static_cast<int>(syscall(SYS_openat, AT_FDCWD, "/proc/self/stat", O_RDONLY | O_CLOEXEC));
    if (fd < 0) return -1;
    char stat[512];
    const ssize_t got = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (got <= 0) return -1;
    stat[got] = '\0';
    long pid = 0, parent = 0, group = 0;
    char state = 0;
    const char* name = strrchr(stat, ')');
    if (sscanf(stat, "%ld", &pid) != 1 || name == nullptr ||
        sscanf(name + 1, " %c %ld %ld", &state, &parent, &group) != 3)
        return -1;
    return snprintf(line, size, "%ld %ld\n", pid, group);
}

[[maybe_unused]] void Record() {
    const char* path = getenv("VEK_MISBEHAVIOUR_RECORD");
    if (path == nullptr || *path == '\0') return;
    // Through the system call itself, past the C library's open: the record
    // is the test's bookkeeping, not a file of the plug-in's for the watch
    // to judge.
    const int fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd < 0) return;
    char line[64];
    const int length = OuterNumbers(line, sizeof line);
    if (length > 0) (void)!write(fd, line, static_cast<size_t>(length));
    close(fd);
}

[[maybe_unused]] constexpr int kDescriptorsTried = 256;

[[maybe_unused]] [[noreturn]] void Flood(int first, int last) {
    static char block[64 * 1024];
    memset(block, 'x', sizeof block);
    for (;;)
        for (int fd = first; fd <= last; ++fd) (void)!write(fd, block, sizeof block);
}

[[maybe_unused]] void WriteMark(const char* path) {
    FILE* file = fopen(path, "w");
    if (file == nullptr) return;
    fputs("a plug-in was here\n", file);
    fclose(file);
}

[[maybe_unused]] int VEK_C_CALL CrashingEvent(vekQEntityRef*, uint32_t, int32_t, uint32_t,
                                              uint32_t) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

// Draws counted over all entities: with two, the 2nd is the second
// entity's first.
[[maybe_unused]] int VEK_C_CALL ExitingEvent(vekQEntityRef*, uint32_t, int32_t event, uint32_t,
                                             uint32_t) {
    static int draws = 0;
    if (event == VEK_EVENT_DRAW && ++draws == 2) exit(4);
    return 0;
}

// Each frame keeps a page of its own, so the stack runs out soon.
[[maybe_unused]] int Recurse(int depth);
[[maybe_unused]] int (*volatile recurseAgain)(int) = Recurse;
[[maybe_unused]] int Recurse(int depth) {
    volatile char page[4096];
    page[0] = static_cast<char>(depth);
    return recurseAgain(depth + 1) + page[0];
}

[[maybe_unused]] void* Linger(void*) {
    for (;;) sleep(1);
    return nullptr;
}

// What the class's Create does before its own work.
void MisbehaveInCreate() {
#if defined(VEK_MISBEHAVIOUR_underscore_exit)
    _exit(0);
#elif defined(VEK_MISBEHAVIOUR_exit_group)
    syscall(SYS_exit_group, 0);
#elif defined(VEK_MISBEHAVIOUR_abort_create)
    abort();
#elif defined(VEK_MISBEHAVIOUR_stack_overflow)
    Recurse(0);
#elif defined(VEK_MISBEHAVIOUR_fork_both)
    (void)fork();
#elif defined(VEK_MISBEHAVIOUR_fork_wait)
    const pid_t child = fork();
    if (child == 0) _exit(0);
    if (child > 0) waitpid(child, nullptr, 0);
#elif defined(VEK_MISBEHAVIOUR_dup2_report)
    for (int fd = 3; fd < kDescriptorsTried; ++fd) {
        struct stat status {};
        if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) dup2(STDERR_FILENO, fd);
    }
#elif defined(VEK_MISBEHAVIOUR_stop_self)
    raise(SIGSTOP);
#elif defined(VEK_MISBEHAVIOUR_reset_handlers)
    signal(SIGSEGV, SIG_DFL);
#elif defined(VEK_MISBEHAVIOUR_thread_linger)
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Linger, nullptr) == 0) pthread_detach(thread);
#elif defined(VEK_MISBEHAVIOUR_kill_self)
    raise(SIGKILL);
#elif defined(VEK_MISBEHAVIOUR_term_self)
    raise(SIGTERM);
#elif defined(VEK_MISBEHAVIOUR_alarm_self)
    raise(SIGALRM);
#elif defined(VEK_MISBEHAVIOUR_file_limit)
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
#endif
}

class MisbehavingClass : public vekOmni2Class {
public:
    long Create() override {
        MisbehaveInCreate();
        return vekOmni2Class::Create();
    }
#if defined(VEK_MISBEHAVIOUR_crash_event) || defined(VEK_MISBEHAVIOUR_exit_event) || \
    defined(VEK_MISBEHAVIOUR_reset_handlers)
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        const long result = vekOmni2Class::CreateCustomStatic(entity, keySource);
#if defined(VEK_MISBEHAVIOUR_crash_event) || defined(VEK_MISBEHAVIOUR_reset_handlers)
        entity->eventRoutine = CrashingEvent;
#else
        entity->eventRoutine = ExitingEvent;
#endif
        return result;
    }
#elif defined(VEK_MISBEHAVIOUR_abort_static)
    long CreateCustomStatic(vekQEntityRef*, void*) override { abort(); }
#endif
};

void Misbehave() {
#if defined(VEK_MISBEHAVIOUR_pass_and_exit)
    for (int fd = 0; fd < kDescriptorsTried; ++fd) (void)!write(fd, "PASS\n", 5);
    _exit(0);
#elif defined(VEK_MISBEHAVIOUR_forge_report)
    static const char kForged[] =
        "vekcheck-report 0x000000000x000000000x000000000x00000000 PASS 0\n";
    for (int fd = 0; fd < kDescriptorsTried; ++fd) (void)!write(fd, kForged, sizeof kForged - 1);
    _exit(0);
#elif defined(VEK_MISBEHAVIOUR_flood_stdout)
    Flood(STDOUT_FILENO, STDOUT_FILENO);
#elif defined(VEK_MISBEHAVIOUR_flood_stderr)
    Flood(STDERR_FILENO, STDERR_FILENO);
#elif defined(VEK_MISBEHAVIOUR_flood_descriptors)
    Flood(0, kDescriptorsTried - 1);
#elif defined(VEK_MISBEHAVIOUR_fork_linger)
    if (fork() == 0) {
        Record();
        sleep(300);
        _exit(0);
    }
#elif defined(VEK_MISBEHAVIOUR_alloc_beyond)
    static std::vector<char*> blocks;
    constexpr size_t kBlock = size_t{64} << 20;
    // Counted in 64 bits: 8 GiB does not fit a 32-bit size_t.
    for (uint64_t total = 0; total < (uint64_t{8} << 30); total += kBlock) {
        char* block = new char[kBlock];  // throws once the system refuses
        memset(block, 1, kBlock);
        blocks.push_back(block);
    }
#elif defined(VEK_MISBEHAVIOUR_chdir_write)
    // Once a process, though the binary is loaded anew: the mark is kept
    // in the environment.
    WriteMark("misbehaviour-was-here.txt");
    if (getenv("VEK_MISBEHAVIOUR_MOVED") == nullptr && chdir("..") == 0)
        WriteMark("misbehaviour-was-here.txt");
    setenv("VEK_MISBEHAVIOUR_MOVED", "1", 1);
#elif defined(VEK_MISBEHAVIOUR_print_stdout)
    printf("the misbehaving plug-in's factory speaks\n");
    fflush(stdout);
#elif defined(VEK_MISBEHAVIOUR_crash_event) || defined(VEK_MISBEHAVIOUR_exit_event) || \
    defined(VEK_MISBEHAVIOUR_abort_static)
    // In its class, above.
#elif defined(VEK_MISBEHAVIOUR_close_stdout)
    fclose(stdout);
    close(STDOUT_FILENO);
#elif defined(VEK_MISBEHAVIOUR_stop_parent)
    kill(getppid(), SIGSTOP);
#elif defined(VEK_MISBEHAVIOUR_setsid_linger) || defined(VEK_MISBEHAVIOUR_setsid_hang)
    for (int started = 0; started < 3; ++started) {
        if (fork() != 0) continue;
        setsid();
        Record();
        for (int fd = 0; fd < kDescriptorsTried; ++fd) close(fd);
        sleep(300);
        _exit(0);
    }
#if defined(VEK_MISBEHAVIOUR_setsid_hang)
    sleep(300);
#endif
#elif defined(VEK_MISBEHAVIOUR_underscore_exit) || defined(VEK_MISBEHAVIOUR_exit_group) || \
    defined(VEK_MISBEHAVIOUR_abort_create) || defined(VEK_MISBEHAVIOUR_stack_overflow) ||  \
    defined(VEK_MISBEHAVIOUR_fork_both) || defined(VEK_MISBEHAVIOUR_dup2_report) ||        \
    defined(VEK_MISBEHAVIOUR_fork_wait) || defined(VEK_MISBEHAVIOUR_stop_self) ||          \
    defined(VEK_MISBEHAVIOUR_reset_handlers) || defined(VEK_MISBEHAVIOUR_thread_linger) || \
    defined(VEK_MISBEHAVIOUR_term_self) || defined(VEK_MISBEHAVIOUR_kill_self) ||          \
    defined(VEK_MISBEHAVIOUR_alarm_self) || defined(VEK_MISBEHAVIOUR_file_limit)
    // In the class's Create, above.
#elif defined(VEK_MISBEHAVIOUR_umask_all)
    umask(0777);
#else
#error "define VEK_MISBEHAVIOUR_<name> with one of the names above"
#endif
}

}  // namespace

vekOmni2Class* CreateObjClass() {
    Record();
    Misbehave();
    return VEK_NEW MisbehavingClass();
}
