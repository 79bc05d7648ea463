// The Win32 side of the host's platform seam: LoadLibraryA with its error
// in words, GetModuleFileNameA, GetConsoleMode, and CreateProcessA, of the
// host itself where POSIX would fork.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "platform/GuestWin32.h"
#include "platform/HostPlatform.h"

namespace vekHostPlatform {

namespace {

// Wraps loading libraries, finding the executable and running child processes behind plain types,
// so callers see strings, opaque pointers and a ChildOutcome instead of Windows handles. RunChild
// puts the executable's own path before the caller's arguments and hands over to RunProgram.
// RunProgram quotes the arguments into one line, lets ChildStream choose each output's handle,
// starts the process, then alternates between draining the pipes and short waits until the child
// ends or its time is up. Failures come back as text, built from the thread's last error, which
// has to be read before another call replaces it.
std::string LastErrorText(const char* what) {
    return std::string(what) + " failed with error " + vekHost::IntText(GetLastError());
}

// The system's own words for an error code, in its English message table
// when it has one: "The specified module could not be found. (error 126)".
std::string ErrorInWords(DWORD code) {
    char words[512] = {};
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length =
        FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), words,
                       sizeof words, nullptr);
    if (length == 0) length = FormatMessageA(flags, nullptr, code, 0, words, sizeof words, nullptr);
    std::string text(words, length < sizeof words ? length : sizeof words - 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const std::string number = "(error " + vekHost::UnsignedText(code) + ")";
    return text.empty() ? "error " + vekHost::UnsignedText(code) : text + " " + number;
}

std::string ExecutablePath() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::string();
        // GetModuleFileNameA cuts a path that does not fit and returns the buffer size, so only a
        // smaller length proves the path complete. With 260 bytes, a result of 260 means another
        // try with 520.
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

void* OpenLibrary(const std::string& path, std::string* error) {
    // LoadLibraryA searches the system folders for a bare name; the host
    // means a file in the current folder. It also wants backslashes.
    std::string target = path;
    for (char& c : target)
        if (c == '/') c = '\\';
    if (target.find('\\') == std::string::npos && target.find(':') == std::string::npos)
        target = ".\\" + target;
    HMODULE library = LoadLibraryA(target.c_str());
    if (library == nullptr) {
        if (error != nullptr) *error = ErrorInWords(GetLastError());
        return nullptr;
    }
    // A guest: its faults are named by its frames, and its ways out of the
    // process lead back to RunGuest.
    win32::AddGuestModule(library);
    win32::WatchGuestExits(library);
    return reinterpret_cast<void*>(library);
}

// Gives null when the library exports no such name. The address is good only while the library
// stays loaded.
SymbolAddress FindSymbol(void* library, const char* name) {
    return reinterpret_cast<SymbolAddress>(
        GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
    if (library == nullptr) return;
    win32::RemoveGuestModule(reinterpret_cast<HMODULE>(library));
    FreeLibrary(reinterpret_cast<HMODULE>(library));
}

std::string ExecutableFolder() {
    const std::string self = ExecutablePath();
    const std::size_t slash = self.find_last_of("\\/");
    // The separator is kept so that a file name can be appended directly: "C:\tools\host.exe"
    // gives "C:\tools\". An unknown path gives an empty string.
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

std::string LibraryFileName(const std::string& name) { return name + ".dll"; }

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a stream redirected to a file or pipe
    // gives false; the mode itself is not used.
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Left to the Windows heap: large pages there need the lock-pages
// privilege, which a host run has no business asking for.
void PrepareHeapForLargeRun(std::size_t) {}

const char* TextFileLineEnd() { return "\r\n"; }

std::string LastSystemErrorText() { return ErrorInWords(GetLastError()); }

std::string ExitStatusMeaning(int status) {
    return status == 3 ? "the status abort() ends a process with, as std::terminate does for an "
                         "exception that "
                         "left the plug-in"
                       : std::string();
}

namespace {

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled only where they precede a quote.
void AppendQuoted(std::string* line, const std::string& argument) {
    *line += '"';
    // Counts the run of backslashes not yet written, since how many to write depends on the
    // character that follows the run.
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Doubles the run and adds one more to escape the quote itself: one backslash before a
            // quote is written as three, then the quote.
            line->append(backslashes * 2 + 1, '\\');
        } else {
            line->append(backslashes, '\\');
        }
        backslashes = 0;
        *line += c;
    }
    line->append(backslashes * 2, '\\');
    *line += '"';
}

// Reads what is waiting in the pipe without blocking.
void Drain(HANDLE pipe, std::string* output) {
    if (pipe == nullptr) return;
    char buffer[4096];
    for (;;) {
        DWORD waiting = 0;
        // ReadFile on an empty pipe would block until the child writes, so the loop asks first and
        // leaves when nothing waits or the pipe is broken.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return;
        DWORD got = 0;
        // Never asks for more than is waiting: 10000 bytes are read as 4096, 4096 and 1808.
        const DWORD wanted = waiting < sizeof buffer ? waiting : static_cast<DWORD>(sizeof buffer);
        if (!ReadFile(pipe, buffer, wanted, &got, nullptr) || got == 0) return;
        output->append(buffer, got);
    }
}

void CloseIfOpen(HANDLE* handle) {
    // CreateFileA reports failure with INVALID_HANDLE_VALUE, other calls with null, so both count
    // as not open. Clearing the handle makes a second call harmless.
    if (*handle != nullptr && *handle != INVALID_HANDLE_VALUE) CloseHandle(*handle);
    *handle = nullptr;
}

// The child's end of one output stream; for kCapture also this process's
// read end. False with the reason in *how.
bool ChildStream(Stream stream, DWORD ownHandle, HANDLE* childEnd, HANDLE* readEnd,
                 std::string* how) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    switch (stream) {
    case Stream::kInherit: *childEnd = GetStdHandle(ownHandle); return true;
    case Stream::kDiscard:
        *childEnd = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inheritable, OPEN_EXISTING, 0, nullptr);
        if (*childEnd != INVALID_HANDLE_VALUE) return true;
        *childEnd = nullptr;
        *how = LastErrorText("CreateFileA(NUL)");
        return false;
    case Stream::kCapture:
        if (!CreatePipe(readEnd, childEnd, &inheritable, 0)) {
            *how = LastErrorText("CreatePipe");
            return false;
        }
        SetHandleInformation(*readEnd, HANDLE_FLAG_INHERIT, 0);
        return true;
    }
    return false;
}

// The one reading of how a child ended, for both runners: past its time it
// is ended here; otherwise an exit code of 0xC0000000 and up is the
// exception that ended it (an NTSTATUS error), anything below what it
// exited with.
void DecideChildEnd(HANDLE process, bool ended, int timeoutMs, ChildOutcome* outcome) {
    if (!ended) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
        outcome->end = ChildOutcome::End::kTimedOut;
        outcome->how = "timed out after " + vekHost::IntText(timeoutMs) + " ms";
        return;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    if (code >= 0xC0000000u) {
        outcome->end = ChildOutcome::End::kKilled;
        outcome->how = "crashed with exception " + vekHost::Hex32Text(code) + " (" +
                       win32::ExceptionName(code) + ")";
    } else {
        outcome->end = ChildOutcome::End::kExited;
        outcome->exitCode = static_cast<int>(code);
    }
}

}  // namespace

ChildOutcome RunProgram(const ProgramRequest& request) {
    ChildOutcome outcome;
    if (request.arguments.empty()) {
        outcome.how = "no program named";
        return outcome;
    }
    std::string line;
    for (const std::string& argument : request.arguments) {
        if (!line.empty()) line += ' ';
        AppendQuoted(&line, argument);
    }

    HANDLE outChild = nullptr, outRead = nullptr, errChild = nullptr, errRead = nullptr;
    const bool ownsOut = request.output != Stream::kInherit;
    const bool ownsErr = request.errors != Stream::kInherit;
    if (!ChildStream(request.output, STD_OUTPUT_HANDLE, &outChild, &outRead, &outcome.how) ||
        !ChildStream(request.errors, STD_ERROR_HANDLE, &errChild, &errRead, &outcome.how)) {
        if (ownsOut) CloseIfOpen(&outChild);
        if (ownsErr) CloseIfOpen(&errChild);
        CloseIfOpen(&outRead);
        CloseIfOpen(&errRead);
        return outcome;
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outChild;
    startup.hStdError = errChild;
    PROCESS_INFORMATION process{};
    // A crashing child must end, not wait on an error dialog; the error
    // mode passes on to the child.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const ULONGLONG started = GetTickCount64();
    const BOOL created =
        CreateProcessA(request.arguments[0].c_str(), &line[0], nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    SetErrorMode(previousMode);
    if (ownsOut) CloseIfOpen(&outChild);
    if (ownsErr) CloseIfOpen(&errChild);
    if (!created) {
        outcome.how = LastErrorText("CreateProcessA");
        CloseIfOpen(&outRead);
        CloseIfOpen(&errRead);
        return outcome;
    }

    // Reads while waiting, so a long output cannot fill a pipe and stall
    // the child.
    const bool limited = request.timeoutMs >= 0;
    const ULONGLONG deadline = started + static_cast<ULONGLONG>(limited ? request.timeoutMs : 0);
    bool ended = false;
    for (;;) {
        Drain(outRead, &outcome.output);
        Drain(errRead, &outcome.errorOutput);
        if (WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        if (limited && GetTickCount64() >= deadline) break;
    }
    if (ended) {
        Drain(outRead, &outcome.output);
        Drain(errRead, &outcome.errorOutput);
    }
    DecideChildEnd(process.hProcess, ended, request.timeoutMs, &outcome);
    outcome.seconds = static_cast<double>(GetTickCount64() - started) / 1000.0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseIfOpen(&outRead);
    CloseIfOpen(&errRead);
    return outcome;
}

bool MemoryLimitIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

namespace {

// The parent's message stream, once TakeChildInput has moved it off
// standard output; null until then.
HANDLE childMessage = nullptr;

// Reads what is waiting in the pipe without blocking, keeping up to limit
// bytes and counting the rest; a bounded number of reads a call, so that a
// flooding child cannot keep the caller from its clock.
void DrainKept(HANDLE pipe, KeptStream* sink, std::size_t limit) {
    if (pipe == nullptr) return;
    char buffer[16384];
    for (int turn = 0; turn < 64; ++turn) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return;
        DWORD got = 0;
        const DWORD wanted = waiting < sizeof buffer ? waiting : static_cast<DWORD>(sizeof buffer);
        if (!ReadFile(pipe, buffer, wanted, &got, nullptr) || got == 0) return;
        const std::size_t room = sink->kept.size() < limit ? limit - sink->kept.size() : 0;
        const std::size_t keep = got < room ? got : room;
        sink->kept.append(buffer, keep);
        sink->dropped += got - keep;
    }
}

}  // namespace

bool TakeChildInput(std::string* input) {
    // A check's child never waits for a debugger, whatever fails in it.
    win32::InstallGuestHandlers();
    input->clear();
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        char c = 0;
        DWORD got = 0;
        if (!ReadFile(in, &c, 1, &got, nullptr) || got == 0) return false;
        if (c == '\n') break;
        if (c != '\r') input->push_back(c);
    }
    // The message stream becomes a handle of this process alone; standard
    // output, for the C runtime and for the system, goes to standard error.
    std::fflush(stdout);
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, GetStdHandle(STD_OUTPUT_HANDLE), self, &childMessage, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        childMessage = nullptr;
    _dup2(_fileno(stderr), _fileno(stdout));
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    return true;
}

bool WriteChildMessage(const std::string& text) {
    const HANDLE out = childMessage != nullptr ? childMessage : GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t at = 0;
    while (at < text.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(text.size() - at < 65536 ? text.size() - at : 65536);
        if (!WriteFile(out, text.data() + at, chunk, &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}

namespace {

// "program" "argument" ...: the command line CreateProcessA parses back
// into the same arguments.
std::string CommandLineOf(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line;
    AppendQuoted(&line, program);
    for (const std::string& argument : arguments) {
        line += ' ';
        AppendQuoted(&line, argument);
    }
    return line;
}

// A job that ends everything in it when its handle closes, with the
// memory limit (0: none); null when the system gives none.
HANDLE ChildJob(int32_t memoryLimitMiB) {
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (memoryLimitMiB > 0 && !MemoryLimitIgnored()) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_MEMORY;
        limits.JobMemoryLimit = static_cast<SIZE_T>(memoryLimitMiB) << 20;
    }
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// The child's three pipes; the parent's ends are not inherited.
struct ChildPipes {
    HANDLE inRead = nullptr, inWrite = nullptr;
    HANDLE outRead = nullptr, outWrite = nullptr;
    HANDLE errRead = nullptr, errWrite = nullptr;

    bool Open() {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&inRead, &inWrite, &inheritable, 0) ||
            !CreatePipe(&outRead, &outWrite, &inheritable, 0) ||
            !CreatePipe(&errRead, &errWrite, &inheritable, 0))
            return false;
        for (HANDLE own : {inWrite, outRead, errRead})
            SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
        return true;
    }
    // The child's ends, once it has its copies.
    void CloseChildEnds() {
        CloseIfOpen(&inRead);
        CloseIfOpen(&outWrite);
        CloseIfOpen(&errWrite);
    }
    void CloseAll() {
        for (HANDLE* handle : {&inRead, &inWrite, &outRead, &outWrite, &errRead, &errWrite})
            CloseIfOpen(handle);
    }
};

// Keeps what the child writes until it ends or its time is up; true when
// it ended.
bool WaitDraining(HANDLE process, const ChildPipes& pipes, const ChildRequest& request,
                  ULONGLONG started, ChildOutcome* outcome) {
    const bool limited = request.timeoutMs >= 0;
    const ULONGLONG deadline = started + static_cast<ULONGLONG>(limited ? request.timeoutMs : 0);
    for (;;) {
        DrainKept(pipes.outRead, &outcome->message, request.keptBytes);
        DrainKept(pipes.errRead, &outcome->standardError, request.keptBytes);
        if (WaitForSingleObject(process, 5) == WAIT_OBJECT_0) break;
        if (limited && GetTickCount64() >= deadline) return false;
    }
    DrainKept(pipes.outRead, &outcome->message, request.keptBytes);
    DrainKept(pipes.errRead, &outcome->standardError, request.keptBytes);
    // Not told on this side: a job's count of its active processes is not
    // one to rely on everywhere (under wine it counts the child once it has
    // ended). What is left is ended with the job.
    return true;
}

}  // namespace

// The child runs in a job object of its own: its memory limit is the job's,
// and whatever it starts is in the job too, ended with it.
ChildOutcome RunChild(const ChildBody& /*body*/, const ChildRequest& request) {
    ChildOutcome outcome;
    const std::string program = ExecutablePath();
    if (program.empty()) {
        outcome.how = LastErrorText("GetModuleFileNameA");
        return outcome;
    }
    std::string line = CommandLineOf(program, request.selfArguments);
    ChildPipes pipes;
    if (!pipes.Open()) {
        outcome.how = LastErrorText("CreatePipe");
        pipes.CloseAll();
        return outcome;
    }
    HANDLE job = ChildJob(request.memoryLimitMiB);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipes.inRead;
    startup.hStdOutput = pipes.outWrite;
    startup.hStdError = pipes.errWrite;
    PROCESS_INFORMATION process{};
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const ULONGLONG started = GetTickCount64();
    const BOOL created = CreateProcessA(
        program.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
        nullptr, request.workingFolder.empty() ? nullptr : request.workingFolder.c_str(), &startup,
        &process);
    SetErrorMode(previousMode);
    pipes.CloseChildEnds();
    if (!created) {
        outcome.how = LastErrorText("CreateProcessA");
        pipes.CloseAll();
        if (job != nullptr) CloseHandle(job);
        return outcome;
    }
    if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    DWORD written = 0;
    if (!request.input.empty())
        WriteFile(pipes.inWrite, request.input.data(), static_cast<DWORD>(request.input.size()),
                  &written, nullptr);
    CloseIfOpen(&pipes.inWrite);
    const bool ended = WaitDraining(process.hProcess, pipes, request, started, &outcome);
    // Everything in the job ends here, the child too when it ran out of time.
    if (job != nullptr) TerminateJobObject(job, 1);
    DecideChildEnd(process.hProcess, ended, request.timeoutMs, &outcome);
    outcome.seconds = static_cast<double>(GetTickCount64() - started) / 1000.0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (job != nullptr) CloseHandle(job);
    pipes.CloseAll();
    return outcome;
}

namespace {

struct ThreadStart {
    void (*body)(void*);
    void* argument;
};

DWORD WINAPI RunThread(LPVOID start) {
    const ThreadStart copy = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    copy.body(copy.argument);
    return 0;
}

}  // namespace

// ---- the host's own output ----------------------------------------------------

std::FILE* KeepStandardOutputAside(std::string* error) {
    std::fflush(stdout);
    const int kept = _dup(1);
    if (kept < 0) {
        *error = std::string("cannot copy standard output: ") + std::strerror(errno);
        return nullptr;
    }
    // The copy's handle must not reach the programs the host starts.
    SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(kept)), HANDLE_FLAG_INHERIT, 0);
    if (_dup2(2, 1) != 0) {
        *error =
            std::string("cannot point standard output at standard error: ") + std::strerror(errno);
        _close(kept);
        return nullptr;
    }
    // A guest writing to the process's standard handle reaches standard error too.
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    std::FILE* stream = _fdopen(kept, "w");
    if (stream == nullptr) {
        *error = std::string("cannot open a stream on standard output: ") + std::strerror(errno);
        _close(kept);
    }
    return stream;
}

void IgnoreBrokenPipes() {}

// ---- the seams a watcher process and a guard stand behind on POSIX --------

void* SharedMemory(std::size_t /*bytes*/, std::string* error) {
    *error = "no watcher process on Windows";
    return nullptr;
}

bool WatchFromOutside(const OutsideWatcher& /*watcher*/, std::string* error) {
    *error = "no watcher process on Windows";
    return false;
}

// A console's Ctrl+C ends the process at once, as before.
void HoldStopSignals() {}
int StopRequested() { return 0; }
void EndAsStopped(int signal) { std::_Exit(128 + signal); }

// A process started on Windows has no parent to come back to.
bool AdoptOrphans() { return false; }
std::size_t KillChildren() { return 0; }

bool StartProcessGuard(const std::string& /*removeOnEnd*/, std::string* error) {
    *error = "no process guard on Windows";
    return false;
}

// RunGuest's filter and import hooks (GuestWin32.cpp) hold what a guest
// does; nothing more to set up here.
bool GuardProcessEnds(std::string* /*error*/) { return true; }

void EndProcessNow(int status) { std::_Exit(status); }

namespace detail {
volatile std::sig_atomic_t guestHandlersChanged = 0;
void PutGuestHandlersBack() {}
}  // namespace detail

std::vector<ThreadInfo> ProcessThreads() {
    std::vector<ThreadInfo> threads;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != self) continue;
        ThreadInfo thread;
        thread.id = entry.th32ThreadID;
        threads.push_back(thread);
    }
    CloseHandle(snapshot);
    return threads;
}

// Not offered: a lock here keeps its fence on both sides, which is always
// right, and the Windows host's per-call cost is not what the benchmarks time.
bool ReadyProcessBarrier() { return false; }
void ProcessBarrier() {}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

FileIdentity IdentityOf(std::FILE* stream) {
    FileIdentity identity;
    if (stream == nullptr) return identity;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0)
        return identity;
    identity.known = true;
    identity.device = information.dwVolumeSerialNumber;
    identity.file = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                    information.nFileIndexLow;
    return identity;
}

bool StartDetachedThread(void (*body)(void*), void* argument, std::string* error) {
    auto* start = new ThreadStart{body, argument};
    HANDLE thread = CreateThread(nullptr, 0, RunThread, start, 0, nullptr);
    if (thread == nullptr) {
        delete start;
        *error = "CreateThread failed with error " + vekHost::UnsignedText(GetLastError());
        return false;
    }
    CloseHandle(thread);
    return true;
}

void SleepMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace vekHostPlatform
