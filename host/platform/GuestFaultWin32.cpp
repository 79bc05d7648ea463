// The Win32 side's notes of a guest's fault: the exception's code and
// place, the first return address on the stack that lies in a guest
// module's code after a call instruction (a scan of the stack's words, which
// needs neither frame pointers nor unwind tables), and for a C++ exception
// of Microsoft's runtime the thrown type's name, read from the exception
// record's throw information (ThrowInfoWin32.h).
#include "platform/GuestWin32.h"

#include <cstdint>
#include <cstring>

#include "common/NumberFormat.h"
#include "platform/ImportPatch.h"
#include "platform/ThrowInfoWin32.h"

namespace vekHostPlatform::win32 {

namespace {

// How far up the stack a guest's frame is looked for.
constexpr uintptr_t kScannedStackBytes = 256 * 1024;

constexpr int kMostGuests = 8;
HMODULE guests[kMostGuests];

template <typename T>
bool ReadSafely(uintptr_t at, T* value) {
    SIZE_T got = 0;
    return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(at), value, sizeof(T),
                             &got) != 0 &&
           got == sizeof(T);
}

// A text in memory that may be unreadable past any byte; false when its
// first byte is.
bool ReadTextSafely(uintptr_t at, char* text, std::size_t size) {
    std::size_t length = 0;
    while (length + 1 < size) {
        char c = 0;
        if (!ReadSafely(at + length, &c) || c == '\0') break;
        text[length++] = c;
    }
    text[length] = '\0';
    return length > 0;
}

// The guest module whose executable sections hold address; null for none.
HMODULE GuestCodeHolding(uintptr_t address) {
    for (HMODULE module : guests) {
        if (module == nullptr) continue;
        const auto base = reinterpret_cast<uintptr_t>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        if (address < base || address - base >= headers->OptionalHeader.SizeOfImage) continue;
        const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
        for (WORD s = 0; s < headers->FileHeader.NumberOfSections; ++s, ++section) {
            const uintptr_t start = base + section->VirtualAddress;
            if ((section->Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0 && address >= start &&
                address - start < section->Misc.VirtualSize)
                return module;
        }
    }
    return nullptr;
}

// True when the bytes before address end in an x86 call: E8 with a 32-bit
// offset, or FF /2 with any of its operand forms (2 to 7 bytes).
bool FollowsCall(uintptr_t address) {
    unsigned char before[7];
    if (!ReadSafely(address - sizeof before, &before)) return false;
    if (before[2] == 0xE8) return true;
    for (std::size_t length : {2, 3, 4, 6, 7}) {
        const unsigned char opcode = before[sizeof before - length];
        const unsigned char modrm = before[sizeof before - length + 1];
        if (opcode == 0xFF && ((modrm >> 3) & 7) == 2) return true;
    }
    return false;
}

// The first return address into a guest's code from stackTop up.
const void* ScanForGuestFrame(uintptr_t stackTop) {
    // The used part of a thread's stack is one committed region, from the
    // stack pointer to the stack's base.
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(reinterpret_cast<LPCVOID>(stackTop), &region, sizeof region) !=
            sizeof region ||
        region.State != MEM_COMMIT)
        return nullptr;
    const uintptr_t stackBase = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    const uintptr_t end =
        stackBase - stackTop > kScannedStackBytes ? stackTop + kScannedStackBytes : stackBase;
    for (uintptr_t at = stackTop & ~uintptr_t{3}; at + sizeof(uintptr_t) <= end;
         at += sizeof(uintptr_t)) {
        const uintptr_t word = *reinterpret_cast<const uintptr_t*>(at);
        if (GuestCodeHolding(word) != nullptr && FollowsCall(word))
            return reinterpret_cast<const void*>(word);
    }
    return nullptr;
}

void ReadThrownType(const EXCEPTION_RECORD& record, GuestFault* fault) {
    if (record.NumberParameters < kCxxThrowParameters) return;
    bool known = false;
    for (uint32_t magic : kCxxThrowMagics) known = known || record.ExceptionInformation[0] == magic;
    MsvcThrowInfo info;
    MsvcCatchableTypeArray catchables;
    MsvcCatchableType thrown;
    if (!known || !ReadSafely(record.ExceptionInformation[2], &info) ||
        !ReadSafely(info.catchableTypes, &catchables) || catchables.count < 1 ||
        !ReadSafely(catchables.first, &thrown) ||
        !ReadTextSafely(thrown.typeDescriptor + sizeof(MsvcTypeDescriptor), fault->thrownType,
                        sizeof fault->thrownType))
        fault->thrownType[0] = '\0';
}

// "GlowError" of ".?AVGlowError@@", "std::bad_alloc" of
// ".?AVbad_alloc@std@@": a class, struct or union name and its scopes,
// innermost first. Empty for anything else (a template, a built-in type).
std::string PlainTypeName(const char* decorated) {
    const std::string text = decorated;
    if (text.size() < 7 || text.compare(0, 3, ".?A") != 0 ||
        (text[3] != 'V' && text[3] != 'U' && text[3] != 'T') ||
        text.compare(text.size() - 2, 2, "@@") != 0)
        return std::string();
    std::string name;
    std::size_t at = 4;
    const std::size_t end = text.size() - 1;
    while (at < end) {
        const std::size_t part = text.find('@', at);
        if (part == at || part >= end + 1) break;
        const std::string scope = text.substr(at, part - at);
        for (char c : scope)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_'))
                return std::string();
        name = name.empty() ? scope : scope + "::" + name;
        at = part + 1;
    }
    return at == end ? name : std::string();
}

}  // namespace

const char* ExceptionName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_IN_PAGE_ERROR: return "in-page error";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case 0xC0000409u: return "stack buffer overrun";
    case kCxxExceptionCode: return "C++ exception";
    default: return "unhandled exception";
    }
}

void AddGuestModule(HMODULE module) {
    for (HMODULE& slot : guests)
        if (slot == module) return;
    for (HMODULE& slot : guests)
        if (slot == nullptr) {
            slot = module;
            return;
        }
}

void RemoveGuestModule(HMODULE module) {
    for (HMODULE& slot : guests)
        if (slot == module) slot = nullptr;
}

void NoteFault(DWORD code, const void* address, uintptr_t stackPointer, GuestFault* fault) {
    fault->kind = GuestFault::Kind::kException;
    fault->code = code;
    fault->address = address;
    fault->cxx = code == kCxxExceptionCode;
    fault->thrownType[0] = '\0';
    fault->frameReturns = GuestCodeHolding(reinterpret_cast<uintptr_t>(address)) == nullptr;
    fault->guestFrame = fault->frameReturns ? ScanForGuestFrame(stackPointer) : address;
}

void NoteException(const EXCEPTION_POINTERS& exception, GuestFault* fault) {
    const EXCEPTION_RECORD& record = *exception.ExceptionRecord;
    NoteFault(record.ExceptionCode, record.ExceptionAddress, exception.ContextRecord->Esp, fault);
    if (fault->cxx) ReadThrownType(record, fault);
}

void NoteCall(GuestFault::Kind kind, const char* call, const void* caller, GuestFault* fault) {
    fault->kind = kind;
    fault->code = 0;
    fault->address = caller;
    fault->call = call;
    fault->cxx = false;
    fault->thrownType[0] = '\0';
    fault->frameReturns = true;
    const volatile char here = 0;
    fault->guestFrame = GuestCodeHolding(reinterpret_cast<uintptr_t>(caller)) != nullptr
                            ? caller
                            : ScanForGuestFrame(reinterpret_cast<uintptr_t>(&here));
}

std::string UndecoratedTypeName(const char* decorated) {
    const std::string plain = PlainTypeName(decorated);
    if (!plain.empty()) return plain;
    // The system's undecorator reads a type's name without its leading dot;
    // it writes "class std::vector<int,...>".
    char words[512] = {};
    const auto undecorate = DbgHelpFunctions().UnDecorateSymbolName;
    if (decorated[0] == '.' && undecorate != nullptr &&
        undecorate(decorated + 1, words, sizeof words,
                   UNDNAME_32_BIT_DECODE | UNDNAME_NO_ARGUMENTS) != 0) {
        words[sizeof words - 1] = '\0';
        std::string text = words;
        for (const char* kind : {"class ", "struct ", "union ", "enum "})
            if (text.compare(0, std::strlen(kind), kind) == 0) text.erase(0, std::strlen(kind));
        if (!text.empty() && text[0] != '?' && text[0] != ' ') return text;
    }
    return decorated;
}

namespace {

// A return address is named by the call before it: a call to a function
// that never returns may be the last instruction of its function.
std::string PlaceName(const void* address, bool returns) {
    if (address == nullptr) return "an unknown place";
    return DescribeAddress(returns ? static_cast<const char*>(address) - 1 : address);
}

}  // namespace

std::string Describe(const GuestFault& fault) {
    const bool inGuest = fault.guestFrame != nullptr;
    const std::string place =
        PlaceName(inGuest ? fault.guestFrame : fault.address, inGuest && fault.frameReturns);
    switch (fault.kind) {
    case GuestFault::Kind::kExit: return std::string(fault.call) + (inGuest ? " at " + place : "");
    case GuestFault::Kind::kAbort: return std::string(fault.call) + " at " + place;
    case GuestFault::Kind::kException: break;
    }
    if (fault.cxx) {
        std::string text = "a C++ exception left the plug-in: ";
        text += fault.thrownType[0] != '\0' ? UndecoratedTypeName(fault.thrownType)
                                            : "of a type not recorded";
        if (inGuest) text += ", thrown at " + place;
        return text;
    }
    const char* name = ExceptionName(fault.code);
    std::string text = std::strcmp(name, "unhandled exception") == 0
                           ? "exception " + vekHost::Hex32Text(fault.code)
                           : std::string(name);
    text += " at " + place;
    if (inGuest && fault.guestFrame != fault.address)
        text += " (raised at " + DescribeAddress(fault.address) + ")";
    return text;
}

}  // namespace vekHostPlatform::win32
