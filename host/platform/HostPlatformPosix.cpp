// The POSIX side of the host's platform seam: dlopen, /proc/self/exe, the
// heap readied for a large run, the report's own stream and threads. The
// guard around a guest is in GuestPosix.cpp, child processes in
// ProcessesPosix.cpp.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/membarrier.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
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
