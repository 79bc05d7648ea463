// The Win32 side of the host's platform seam: LoadLibraryA,
// GetModuleFileNameA, and CreateProcessA of the host itself, since Windows
// has no fork.
#include <windows.h>
#include <io.h>

#include <cstdio>

#include <charconv>
#include <string>
#include <vector>

#include "platform/HostPlatform.h"

namespace vekHostPlatform {

namespace {

std::string DecimalText(long long number) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

std::string HexText(unsigned long number) {
    char digits[16];
    std::string text = "0x";
    std::string hex(digits, std::to_chars(digits, digits + sizeof digits, number, 16).ptr);
    for (char& c : hex)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return text + std::string(8 - (hex.size() < 8 ? hex.size() : 8), '0') + hex;
}

// The system's words for an error code, in English where the system has
// them, without the closing line break, the "%1" some of them hold for the
// file's name put as "the file"; empty when it has none.
std::string ErrorWords(DWORD code) {
    char text[512];
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                                  sizeof text, nullptr);
    if (length == 0) length = FormatMessageA(flags, nullptr, code, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ' ||
                          text[length - 1] == '.'))
        --length;
    std::string words(text, length);
    for (std::size_t at = words.find("%1"); at != std::string::npos; at = words.find("%1", at))
        words.replace(at, 2, "the file");
    return words;
}

std::string LastErrorText(const char* what) {
    const DWORD code = GetLastError();
    const std::string words = ErrorWords(code);
    return std::string(what) + " failed with error " + DecimalText(code) + (words.empty() ? "" : ": " + words);
}

std::string ExecutablePath() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::string();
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
    if (library == nullptr && error != nullptr) *error = LastErrorText("LoadLibraryA");
    return reinterpret_cast<void*>(library);
}

SymbolAddress FindSymbol(void* library, const char* name) {
    return reinterpret_cast<SymbolAddress>(
        GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
    if (library != nullptr) FreeLibrary(reinterpret_cast<HMODULE>(library));
}

std::string DefaultPluginPath() {
    const std::string self = ExecutablePath();
    const std::size_t slash = self.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) +
           "cusOmni2.dll";
}

const char* TextFileLineEnd() { return "\r\n"; }

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

namespace {

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled only where they precede a quote.
void AppendQuoted(std::string* line, const std::string& argument) {
    *line += '"';
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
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

std::string ExceptionName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_IN_PAGE_ERROR: return "in-page error";
    case 0xC0000409u: return "stack buffer overrun";
    default: return "unhandled exception";
    }
}

// Reads what is waiting in the pipe without blocking.
void Drain(HANDLE pipe, std::string* output) {
    char buffer[4096];
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return;
        DWORD got = 0;
        const DWORD wanted = waiting < sizeof buffer ? waiting : static_cast<DWORD>(sizeof buffer);
        if (!ReadFile(pipe, buffer, wanted, &got, nullptr) || got == 0) return;
        output->append(buffer, got);
    }
}

}  // namespace

ChildOutcome RunChild(const ChildBody& /*body*/, const std::vector<std::string>& selfArguments,
                      int timeoutMs) {
    ChildOutcome outcome;
    const std::string self = ExecutablePath();
    if (self.empty()) {
        outcome.how = LastErrorText("GetModuleFileNameA");
        return outcome;
    }
    std::string line;
    AppendQuoted(&line, self);
    for (const std::string& argument : selfArguments) {
        line += ' ';
        AppendQuoted(&line, argument);
    }

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        outcome.how = LastErrorText("CreatePipe");
        return outcome;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // A crashing child must end, not wait on an error dialog; the error
    // mode passes on to the child.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const BOOL started = CreateProcessA(self.c_str(), &line[0], nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    SetErrorMode(previousMode);
    CloseHandle(writeEnd);
    if (!started) {
        outcome.how = LastErrorText("CreateProcessA");
        CloseHandle(readEnd);
        return outcome;
    }

    // Reads while waiting, so a long message cannot fill the pipe and stall
    // the child.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    bool ended = false;
    for (;;) {
        Drain(readEnd, &outcome.output);
        if (WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        if (GetTickCount64() >= deadline) break;
    }
    if (!ended) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        outcome.end = ChildOutcome::End::kTimedOut;
        outcome.how = "timed out after " + DecimalText(timeoutMs) + " ms";
    } else {
        Drain(readEnd, &outcome.output);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        if (code >= 0xC0000000u) {
            outcome.end = ChildOutcome::End::kKilled;
            outcome.how = "crashed with exception " + HexText(code) + " (" + ExceptionName(code) + ")";
        } else {
            outcome.end = ChildOutcome::End::kExited;
            outcome.exitCode = static_cast<int>(code);
        }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return outcome;
}

}  // namespace vekHostPlatform
