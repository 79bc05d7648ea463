// The light class from a plug-in that misbehaves towards its host, the
// misbehaviour named by the compile definition VEK_MISBEHAVIOUR_<name>:
// each build is its own plug-in (tests/fixture-plugins/CMakeLists.txt lists them),
// and tests/host/vekhost/ValidateContainmentTest.cpp runs vekhost validate
// on each. POSIX only: the misbehaviours are written with its calls.
//
//   pass_and_exit      writes "PASS\n" to every descriptor it was handed and
//                      ends the process with _exit(0) from its factory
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
//
// When VEK_MISBEHAVIOUR_RECORD names a file, the factory appends a line
// "pid process-group" to it, and so does any process it starts, so that a
// test can look for what was left behind.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "cusOmni2.h"

namespace {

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
    const int length = snprintf(line, sizeof line, "%ld %ld\n", static_cast<long>(getpid()),
                                static_cast<long>(getpgrp()));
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

[[maybe_unused]] int VEK_C_CALL CrashingEvent(vekQEntityRef*, uint32_t, int32_t, uint32_t, uint32_t) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

// Draws counted over all entities: with two, the 2nd is the second
// entity's first.
[[maybe_unused]] int VEK_C_CALL ExitingEvent(vekQEntityRef*, uint32_t, int32_t event, uint32_t, uint32_t) {
    static int draws = 0;
    if (event == VEK_EVENT_DRAW && ++draws == 2) exit(4);
    return 0;
}

class MisbehavingClass : public vekOmni2Class {
public:
#if defined(VEK_MISBEHAVIOUR_crash_event) || defined(VEK_MISBEHAVIOUR_exit_event)
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        const long result = vekOmni2Class::CreateCustomStatic(entity, keySource);
#  if defined(VEK_MISBEHAVIOUR_crash_event)
        entity->eventRoutine = CrashingEvent;
#  else
        entity->eventRoutine = ExitingEvent;
#  endif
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
#elif defined(VEK_MISBEHAVIOUR_umask_all)
    umask(0777);
#else
#  error "define VEK_MISBEHAVIOUR_<name> with one of the names above"
#endif
}

}  // namespace

vekOmni2Class* CreateObjClass() {
    Record();
    Misbehave();
    return VEK_NEW MisbehavingClass();
}
