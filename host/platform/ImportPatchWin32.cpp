// The PE side of ImportPatch.h: the loaded image's import descriptors of the
// C runtime and system DLLs walked, each slot of its import address table
// whose hint/name entry names a replaced function rewritten (made writable
// for the moment, as the loader leaves the table read-only).
//
// Only the runtime's and the system's DLLs are looked at: a function of the
// same name from an engine DLL or the plug-in's own is not the runtime's,
// and its calling convention need not be the recorder's. Imports by
// ordinal alone carry no name and stay as they are, as do delay-loaded
// imports, which the loader fills at the first call.
#include "platform/ImportPatch.h"

#include <windows.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "common/AsciiNames.h"
#include "platform/GuestWin32.h"

namespace vekHostPlatform {

namespace {

// The DLLs whose imports the watch may replace: the Universal C runtime
// and its API sets, the older C runtimes, the compilers' C++ runtimes that
// export operator new and delete, and kernel32 with the core API sets it
// forwards to.
bool RuntimeDll(const char* name) {
    // The prefixes below are in lower case, so the name is folded before the comparison: an import
    // table may spell KERNEL32.dll or kernel32.dll.
    const std::string folded = vekHost::FoldAscii(name);
    // Prefixes, since versions follow the name: "msvcr" takes in msvcr120.dll and "vcruntime"
    // vcruntime140.dll. The dot in "kernel32." and "kernelbase." ends the name there, so a longer
    // name that merely begins alike does not match.
    static const char* const kPrefixes[] = {"ucrtbase",  "api-ms-win-crt-", "msvcr",
                                            "vcruntime", "msvcp",           "libstdc++",
                                            "kernel32.", "kernelbase.",     "api-ms-win-core-"};
    for (const char* prefix : kPrefixes)
        if (folded.compare(0, std::strlen(prefix), prefix) == 0) return true;
    return false;
}

// A view into a loaded module: both pointers go into its mapping and own nothing, so they hold
// only while the module stays loaded.
struct Image {
    const unsigned char* base = nullptr;
    const IMAGE_NT_HEADERS* headers = nullptr;
};

// Fills *image, whose members mean something only after true. The optional header's magic differs
// between 32-bit and 64-bit images, so only an image of this build's own width passes, and the
// structures used later fit it.
bool ReadImage(const void* module, Image* image) {
    image->base = static_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image->base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    image->headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image->base + dos->e_lfanew);
    return image->headers->Signature == IMAGE_NT_SIGNATURE &&
           image->headers->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR_MAGIC;
}

// An absent directory has a VirtualAddress of 0; both callers test for that before adding it to
// the base, which would otherwise give the image's own headers.
const IMAGE_DATA_DIRECTORY& Directory(const Image& image, int which) {
    return image.headers->OptionalHeader.DataDirectory[which];
}

// Protection goes by whole pages, so the slot's neighbours on the page are writable too until the
// second VirtualProtect puts the old protection back. False, with *error set, means the slot was
// not touched.
bool WriteSlot(IMAGE_THUNK_DATA* slot, const void* replacement, std::string* error) {
    DWORD was = 0;
    if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was) == 0) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "cannot make the import address table writable (system error %lu)",
                      static_cast<unsigned long>(GetLastError()));
        *error = text;
        return false;
    }
    // Calls that go through the slot reach the replacement from here on; an address the library
    // copied out of the slot earlier still leads to the old function.
    slot->u1.Function = static_cast<DWORD_PTR>(reinterpret_cast<uintptr_t>(replacement));
    // VirtualProtect fails without a place for the previous protection, so it gets one though the
    // value is not used.
    DWORD again = 0;
    VirtualProtect(slot, sizeof *slot, was, &again);
    return true;
}

// ---- naming an address -------------------------------------------------------

struct Function {
    uint32_t start;  // offset in the image
    uint32_t end;    // the next function's start, or its section's end
    std::string name;
};

// At most one of the two lists is filled, and both may be empty. Each is sorted by start, which
// Covering relies on.
struct ModuleNames {
    std::vector<Function> functions;  // from the file's COFF symbol table, by start
    std::vector<Function> exports;    // exported code, by start, when the file has no symbols
};

// Copies a T out of the file's bytes, at any alignment; *value stays as it was on false.
template <typename T>
bool ReadAt(const std::vector<char>& bytes, std::size_t at, T* value) {
    // The first test keeps the subtraction from wrapping. With 100 bytes, a 4-byte read at 98 has
    // 2 left and fails; at 96 it passes.
    if (at > bytes.size() || bytes.size() - at < sizeof(T)) return false;
    std::memcpy(value, bytes.data() + at, sizeof(T));
    return true;
}

// Turns "__ZN3Foo3barEv" into "_ZN3Foo3barEv" and then "Foo::bar()"; a plain "_main" becomes
// "main".
std::string Readable(const std::string& symbol) {
    // i386 COFF symbols carry a leading underscore before the C++ name, and
    // a __stdcall function's its arguments' size after it ("@4").
    std::string name = symbol.size() > 1 && symbol[0] == '_' ? symbol.substr(1) : symbol;
    // A C name is done here and keeps its suffix: "_DllMain@12" comes back as "DllMain@12".
    if (name.compare(0, 2, "_Z") != 0) return name;
    // The demangler would refuse the size suffix. It is cut only when nothing but digits follows
    // the last '@'.
    const std::size_t at = name.rfind('@');
    if (at != std::string::npos && at + 1 < name.size() &&
        name.find_first_not_of("0123456789", at + 1) == std::string::npos)
        name.erase(at);
    int status = 0;
    // The demangler allocates its result with malloc, so the text is copied before the free. On
    // failure the mangled name is returned instead, and freeing null does nothing.
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string text = status == 0 && readable != nullptr ? readable : name;
    std::free(readable);
    return text;
}

// The function symbols of a PE file's COFF symbol table (GNU ld keeps one;
// Microsoft's linkers write the symbols to a PDB instead).
std::vector<Function> ReadFileFunctions(const char* path) {
    // This list stays empty for a file that cannot be read, is no PE file or has no symbol table;
    // NamesOf then turns to the exports, and DescribeAddress tries a PDB.
    std::vector<Function> functions;
    std::ifstream in(path, std::ios::binary);
    // The symbol table is found by its file offset and belongs to no section the loader maps, so
    // the file is read rather than the image in memory.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    IMAGE_DOS_HEADER dos;
    IMAGE_FILE_HEADER file;
    DWORD signature = 0;
    // Each test guards the next. e_lfanew is signed, and a negative one would turn into a huge
    // offset when cast.
    if (!ReadAt(bytes, 0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        !ReadAt(bytes, static_cast<std::size_t>(dos.e_lfanew), &signature) ||
        signature != IMAGE_NT_SIGNATURE ||
        !ReadAt(bytes, static_cast<std::size_t>(dos.e_lfanew) + 4, &file) ||
        file.PointerToSymbolTable == 0)
        return functions;
    // The section headers follow the signature (4 bytes), the file header (20) and an optional
    // header of the stated size: with e_lfanew 128 and an optional header of 224, they start at
    // 376.
    const std::size_t sectionsAt =
        static_cast<std::size_t>(dos.e_lfanew) + 4 + sizeof file + file.SizeOfOptionalHeader;
    // A symbol's value counts from its section's start, so without every section header the
    // symbols could not be placed, and the list is given up.
    std::vector<IMAGE_SECTION_HEADER> sections(file.NumberOfSections);
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (!ReadAt(bytes, sectionsAt + i * sizeof(IMAGE_SECTION_HEADER), &sections[i]))
            return functions;
    // The string table follows the last symbol record directly. A thousand records of 18 bytes at
    // 20480 put it at 38480.
    const std::size_t symbolsAt = file.PointerToSymbolTable;
    const std::size_t stringsAt =
        symbolsAt + static_cast<std::size_t>(file.NumberOfSymbols) * IMAGE_SIZEOF_SYMBOL;
    // The string table begins with its own size, these four bytes included, which is why name
    // offsets below 4 are turned down further on.
    uint32_t stringsSize = 0;
    // With a size of 0 the long names are lost, but those short enough to stand in their records
    // are still read. ReadAt has failed already if stringsAt lies past the end, so the subtraction
    // does not wrap.
    if (!ReadAt(bytes, stringsAt, &stringsSize) || stringsSize > bytes.size() - stringsAt)
        stringsSize = 0;
    // The index counts records, not symbols: auxiliary records are part of NumberOfSymbols.
    for (DWORD i = 0; i < file.NumberOfSymbols; ++i) {
        const std::size_t at = symbolsAt + static_cast<std::size_t>(i) * IMAGE_SIZEOF_SYMBOL;
        // A table cut short keeps the functions read so far.
        if (at + IMAGE_SIZEOF_SYMBOL > bytes.size()) break;
        // Records are 18 bytes without padding, so most fields lie unaligned and are copied out by
        // offset.
        const unsigned char* record = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        uint32_t value = 0;
        int16_t section = 0;
        uint16_t type = 0;
        std::memcpy(&value, record + 8, 4);
        std::memcpy(&section, record + 12, 2);
        std::memcpy(&type, record + 14, 2);
        const unsigned char storage = record[16];
        const unsigned char auxiliaries = record[17];
        // The bits under 0x30 tell what is derived from the base type, and 0x20 there is a
        // function. Both external and file-local (static) functions count.
        const bool function = (type & 0x30) == 0x20 && (storage == IMAGE_SYM_CLASS_EXTERNAL ||
                                                        storage == IMAGE_SYM_CLASS_STATIC);
        // g++ moves a function's cold code (the calls that end the process,
        // say) into a section of its own, ".text.unlikely.<symbol>", which
        // only the section's symbol names (without the C names' underscore).
        const bool sectionSymbol = storage == IMAGE_SYM_CLASS_STATIC && (type & 0x30) == 0;
        if ((function || sectionSymbol) && section > 0 &&
            section <= static_cast<int>(sections.size())) {
            std::string name;
            // The name's eight bytes hold either the text itself or, when the first four are zero,
            // an offset into the string table in the last four.
            uint32_t zeros = 0, offset = 0;
            std::memcpy(&zeros, record, 4);
            std::memcpy(&offset, record + 4, 4);
            // A name of exactly eight characters has no terminator, hence strnlen.
            if (zeros != 0) {
                name.assign(reinterpret_cast<const char*>(record),
                            strnlen(reinterpret_cast<const char*>(record), 8));
            } else if (offset >= 4 && offset < stringsSize) {
                // The length is bounded by what is left of the string table, should the last
                // string lack its terminator.
                const char* text = bytes.data() + stringsAt + offset;
                name.assign(text, strnlen(text, stringsSize - offset));
            }
            // sizeof counts the terminator: the prefix has 15 characters, so a size of at least 16
            // means a symbol follows it. Other section symbols, such as ".text", get an empty name
            // and are dropped below. The "_" put in front is the one Readable takes off.
            static const char kColdPrefix[] = ".text.unlikely.";
            if (sectionSymbol)
                name = name.compare(0, sizeof kColdPrefix - 1, kColdPrefix) == 0 &&
                               name.size() >= sizeof kColdPrefix
                           ? "cold part of " + Readable("_" + name.substr(sizeof kColdPrefix - 1))
                           : std::string();
            else
                name = Readable(name);
            // Section numbers count from one. A value of 0x230 in a section at 0x1000 gives the
            // start 0x1230; the end is the section's for now and is drawn in after the sort.
            const IMAGE_SECTION_HEADER& holder = sections[static_cast<std::size_t>(section - 1)];
            if (!name.empty())
                functions.push_back(Function{
                    holder.VirtualAddress + value,
                    holder.VirtualAddress + std::max(holder.Misc.VirtualSize, holder.SizeOfRawData),
                    name});
        }
        // Auxiliary records have another layout and must not be read as symbols: after record 10
        // with one auxiliary, the loop goes on at 12.
        i += auxiliaries;
    }
    // Both the trimming below and the binary search in Covering need this order.
    std::sort(functions.begin(), functions.end(),
              [](const Function& a, const Function& b) { return a.start < b.start; });
    // Each function ends where the next one starts, but not beyond its section. Two names at
    // 0x1000 would leave the first empty, so it gets one byte, up to 0x1001; the last entry keeps
    // its section's end.
    for (std::size_t i = 0; i + 1 < functions.size(); ++i)
        functions[i].end =
            std::min(functions[i].end, std::max(functions[i + 1].start, functions[i].start + 1));
    return functions;
}

// The named exports that lie in the image's code.
std::vector<Function> ReadExports(const Image& image) {
    std::vector<Function> exports;
    const IMAGE_DATA_DIRECTORY& directory = Directory(image, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (directory.VirtualAddress == 0) return exports;
    // The tables are read from the mapped image, so their offsets are simply added to the base.
    const auto* table =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image.base + directory.VirtualAddress);
    const auto* addresses = reinterpret_cast<const DWORD*>(image.base + table->AddressOfFunctions);
    const auto* names = reinterpret_cast<const DWORD*>(image.base + table->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(image.base + table->AddressOfNameOrdinals);
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(image.headers);
    // Names and ordinals run side by side, and the ordinal is an index into the addresses: if
    // ordinals[3] is 7, the name at 3 belongs to addresses[7].
    for (DWORD i = 0; i < table->NumberOfNames; ++i) {
        if (ordinals[i] >= table->NumberOfFunctions) continue;
        const DWORD at = addresses[ordinals[i]];
        // Only an export in an executable section is kept, so exported variables do not pass for
        // the function nearest to an address.
        for (WORD s = 0; s < image.headers->FileHeader.NumberOfSections; ++s) {
            const IMAGE_SECTION_HEADER& section = sections[s];
            if ((section.Characteristics & IMAGE_SCN_MEM_EXECUTE) == 0 ||
                at < section.VirtualAddress ||
                at >= section.VirtualAddress + section.Misc.VirtualSize)
                continue;
            // The end is the section's, not the next export's: Covering takes the nearest start at
            // or below the address anyway, so the end matters only behind a section's last export.
            exports.push_back(Function{at, section.VirtualAddress + section.Misc.VirtualSize,
                                       reinterpret_cast<const char*>(image.base + names[i])});
        }
    }
    std::sort(exports.begin(), exports.end(),
              [](const Function& a, const Function& b) { return a.start < b.start; });
    return exports;
}

// Leaves null in *function when the library has no such export; the users of these pointers test
// them before a call.
template <typename F>
void Find(HMODULE library, const char* name, F* function) {
    // Through the generic function type, which converts to any other.
    *function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

// dbghelp is loaded at the first use, once, even with several threads arriving together. The
// library is not released here, so the pointers stay good.
const win32::DbgHelp& win32::DbgHelpFunctions() {
    static const DbgHelp functions = [] {
        DbgHelp found;
        const HMODULE library = LoadLibraryA("dbghelp.dll");
        if (library == nullptr) return found;
        Find(library, "UnDecorateSymbolName", &found.UnDecorateSymbolName);
        Find(library, "SymSetOptions", &found.SymSetOptions);
        Find(library, "SymInitialize", &found.SymInitialize);
        Find(library, "SymSetSearchPath", &found.SymSetSearchPath);
        Find(library, "SymLoadModuleEx", &found.SymLoadModuleEx);
        Find(library, "SymFromAddr", &found.SymFromAddr);
        return found;
    }();
    return functions;
}

// Only names beginning with '?', as Microsoft's compilers decorate them, are worked on; any other,
// and one that cannot be undecorated, comes back unchanged. dbghelp's text is then tidied:
// "Foo::bar(struct A *,int)" becomes "Foo::bar(A*, int)".
std::string win32::UndecoratedName(const std::string& name) {
    if (name.empty() || name[0] != '?') return name;
    char words[1024] = {};
    const DWORD flags = UNDNAME_NO_ACCESS_SPECIFIERS | UNDNAME_NO_FUNCTION_RETURNS |
                        UNDNAME_NO_MS_KEYWORDS | UNDNAME_NO_ALLOCATION_MODEL |
                        UNDNAME_NO_ALLOCATION_LANGUAGE | UNDNAME_NO_MEMBER_TYPE |
                        UNDNAME_NO_THISTYPE | UNDNAME_NO_THROW_SIGNATURES;
    const auto undecorate = win32::DbgHelpFunctions().UnDecorateSymbolName;
    if (undecorate == nullptr || undecorate(name.c_str(), words, sizeof words, flags) == 0)
        return name;
    // The loop below stops at a terminator, so there has to be one even when the text fills the
    // buffer.
    words[sizeof words - 1] = '\0';
    std::string text;
    for (const char* at = words; *at != '\0';) {
        bool keyword = false;
        // A keyword counts only at the start of a word, so an identifier that merely ends in
        // "class" keeps its letters. at[-1] is not read at the first character.
        for (const char* kind : {"struct ", "class ", "union ", "enum "}) {
            const std::size_t length = std::strlen(kind);
            const bool starts =
                at == words || at[-1] == '(' || at[-1] == ',' || at[-1] == '<' || at[-1] == ' ';
            if (starts && std::strncmp(at, kind, length) == 0) {
                at += length;
                keyword = true;
                break;
            }
        }
        // Back to the loop's test before anything is copied: the text may end here, or another
        // keyword follow.
        if (keyword) continue;
        if (*at == ' ' && (at[1] == '*' || at[1] == '&')) {
            ++at;
            continue;
        }
        text += *at;
        // The space goes into the result only. at[-1] still sees the comma in dbghelp's text, so a
        // keyword right after it is recognised.
        if (*at == ',' && at[1] != ' ') text += ' ';
        ++at;
    }
    return text.empty() || text[0] == '?' ? name : text;
}

namespace {

std::string Undecorated(const std::string& name) { return win32::UndecoratedName(name); }

// The function that holds address, named from the PDB beside the module's
// file ("cusGlow.pdb" beside "cusGlow.dll"), its own name and offset;
// false without such a PDB or a symbol there. dbghelp serves one caller
// at a time: the lock of NamesOf is held.
bool PdbFunction(HMODULE module, const char* path, const void* address, std::string* name,
                 uint32_t* offset) {
    std::string pdb = path;
    const std::size_t dot = pdb.find_last_of('.');
    if (dot == std::string::npos) return false;
    pdb = pdb.substr(0, dot) + ".pdb";
    // Looked for first, so a module without a PDB starts no symbol session.
    if (GetFileAttributesA(pdb.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    const win32::DbgHelp& help = win32::DbgHelpFunctions();
    if (help.SymSetOptions == nullptr || help.SymInitialize == nullptr ||
        help.SymSetSearchPath == nullptr || help.SymLoadModuleEx == nullptr ||
        help.SymFromAddr == nullptr)
        return false;
    // Kept between calls: dbghelp's session is started once for the process and each module given
    // to it once. DescribeAddress holds its pdbLock around the call, which guards both.
    static bool started = false;
    static std::vector<HMODULE> loaded;
    const HANDLE process = GetCurrentProcess();
    // A failed start leaves the flag false, so the next address tries again.
    if (!started) {
        help.SymSetOptions(SYMOPT_DEFERRED_LOADS | SYMOPT_FAIL_CRITICAL_ERRORS | SYMOPT_NO_PROMPTS);
        started = help.SymInitialize(process, nullptr, FALSE) != 0;
        if (!started) return false;
    }
    if (std::find(loaded.begin(), loaded.end(), module) == loaded.end()) {
        // Without a separator find_last_of gives npos, and npos + 1 is 0: the folder is then
        // empty.
        const std::string folder = pdb.substr(0, pdb.find_last_of("\\/") + 1);
        // Loading is deferred, so the PDB may be opened only by SymFromAddr below; the path has to
        // be set before either.
        help.SymSetSearchPath(process, folder.c_str());
        // The module is registered at its real base, so SymFromAddr can take the live address as
        // it is. One that fails is not remembered, and is tried again next time.
        if (help.SymLoadModuleEx(process, nullptr, path, nullptr,
                                 reinterpret_cast<uintptr_t>(module), 0, nullptr, 0) == 0)
            return false;
        loaded.push_back(module);
    }
    // SYMBOL_INFO ends in a name of variable length, so room for it lies behind the structure: 512
    // bytes, of which MaxNameLen claims 511. SizeOfStruct is the structure's size alone, not the
    // buffer's.
    alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + 512] = {};
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = 511;
    DWORD64 displacement = 0;
    if (help.SymFromAddr(process, reinterpret_cast<uintptr_t>(address), &displacement, symbol) == 0)
        return false;
    *name = Undecorated(std::string(symbol->Name, strnlen(symbol->Name, symbol->MaxNameLen)));
    *offset = static_cast<uint32_t>(displacement);
    return !name->empty();
}

// Needs the list sorted by start. With starts 0x1000 and 0x1200, offset 0x1234 finds the second.
// Null before the first start, at or past the found entry's end, and for an empty list; the
// pointer goes into the caller's vector.
const Function* Covering(const std::vector<Function>& functions, uint32_t offset) {
    auto after = std::upper_bound(functions.begin(), functions.end(), offset,
                                  [](uint32_t at, const Function& f) { return at < f.start; });
    if (after == functions.begin()) return nullptr;
    const Function& candidate = *(after - 1);
    return offset < candidate.end ? &candidate : nullptr;
}

// What a module's file and image name, read once for each module.
const ModuleNames& NamesOf(HMODULE module, const char* path) {
    static std::mutex lock;
    // Entries are not removed or changed once added, and a map's nodes do not move, so the
    // reference returned stays good after the lock is let go.
    static std::map<std::string, ModuleNames> modules;
    std::lock_guard<std::mutex> hold(lock);
    auto found = modules.find(path);
    if (found == modules.end()) {
        ModuleNames names;
        names.functions = ReadFileFunctions(path);
        Image image;
        // The exports are read only when the file gave no symbols. If neither yields a name, the
        // empty result is kept as well and the file is not read again.
        if (names.functions.empty() && ReadImage(module, &image))
            names.exports = ReadExports(image);
        found = modules.emplace(path, std::move(names)).first;
    }
    return found->second;
}

}  // namespace

std::string ImportPatchUnavailable() { return std::string(); }

// True means no error, not that something was replaced: (*replaced)[r] tells that for
// replacements[r]. When a write fails, the slots rewritten before it stay rewritten, and their
// marks stay set.
bool ReplaceImports(void* library, const std::vector<ImportReplacement>& replacements,
                    std::vector<bool>* replaced, std::string* error) {
    replaced->assign(replacements.size(), false);
    Image image;
    if (library == nullptr || !ReadImage(library, &image)) {
        *error = "the library's image has no PE headers";
        return false;
    }
    const IMAGE_DATA_DIRECTORY& directory = Directory(image, IMAGE_DIRECTORY_ENTRY_IMPORT);
    // A library without imports is no error; every mark is false.
    if (directory.VirtualAddress == 0) return true;
    unsigned char* base = const_cast<unsigned char*>(image.base);
    for (const auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        if (!RuntimeDll(reinterpret_cast<const char*>(base + descriptor->Name))) continue;
        // Without the hint/name table a bound image's slots name nothing.
        if (descriptor->OriginalFirstThunk == 0) continue;
        // Two parallel arrays: the names stay as linked while the loader has put the functions'
        // addresses into the slots. They must advance together, also past entries that are
        // skipped, so that each name keeps its own slot.
        const auto* names =
            reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // Tested before AddressOfData is used: with the ordinal flag set, the value is no
            // offset to a name.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const char* name = reinterpret_cast<const char*>(byName->Name);
            for (std::size_t r = 0; r < replacements.size(); ++r) {
                const ImportReplacement& replacement = replacements[r];
                if (std::strcmp(name, replacement.name) != 0) continue;
                const void* held =
                    reinterpret_cast<const void*>(static_cast<uintptr_t>(slots->u1.Function));
                // Already replaced, by an earlier call for the same library, say. Going on would
                // store the replacement as its own original, and its passed-on calls would come
                // back to it.
                if (held == replacement.replacement) {
                    (*replaced)[r] = true;
                    continue;
                }
                if (replacement.original != nullptr) {
                    // One function to pass the calls on to: a second C
                    // runtime's function of the name stays unwatched.
                    if (*replacement.original == nullptr) *replacement.original = held;
                    // A slot that holds another function than the one recorded is left alone and
                    // does not set the mark.
                    if (*replacement.original != held) continue;
                }
                // The function to pass calls on to is stored by now, so a call that arrives right
                // after the write finds it.
                if (!WriteSlot(slots, replacement.replacement, error)) return false;
                (*replaced)[r] = true;
            }
        }
    }
    return true;
}

// Gives the best name to be had: "Foo::bar()+0x34 in cusGlow.dll" from symbols or a PDB,
// "cusGlow.dll+0x1234 (0x34 past the export Foo)" from exports, "cusGlow.dll+0x1234" without
// either, and the bare number outside any module.
std::string DescribeAddress(const void* address) {
    char text[MAX_PATH + 64];
    HMODULE module = nullptr;
    // The address stands in for the module's name, hence the cast. The reference count is left
    // alone, so there is nothing to release.
    if (address != nullptr && GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                     GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                 static_cast<LPCSTR>(address), &module) != 0) {
        char path[MAX_PATH] = "";
        const DWORD length = GetModuleFileNameA(module, path, sizeof path);
        // A length equal to the buffer's size means the path was cut short; the bare address is
        // given then.
        if (length > 0 && length < sizeof path) {
            const char* name = path;
            for (const char* at = path; *at != '\0'; ++at)
                if (*at == '\\' || *at == '/') name = at + 1;
            // A module's handle is its base address, so this offset is on the same scale as
            // Function's start and end.
            const uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                                                          reinterpret_cast<uintptr_t>(module));
            const ModuleNames& names = NamesOf(module, path);
            if (names.functions.empty()) {
                // PdbFunction keeps its session in statics, so one thread at a time goes in.
                static std::mutex pdbLock;
                std::lock_guard<std::mutex> hold(pdbLock);
                std::string function;
                uint32_t within = 0;
                if (PdbFunction(module, path, address, &function, &within)) {
                    std::snprintf(text, sizeof text, "+0x%lx in %s",
                                  static_cast<unsigned long>(within), name);
                    return function + text;
                }
            }
            // Nothing is found in an empty list, so a module without symbols goes on to its
            // exports.
            if (const Function* function = Covering(names.functions, offset)) {
                std::snprintf(text, sizeof text, "+0x%lx in %s",
                              static_cast<unsigned long>(offset - function->start), name);
                return function->name + text;
            }
            if (const Function* nearest = Covering(names.exports, offset)) {
                // Exports carry no sizes: the code may be a function of its own.
                std::snprintf(text, sizeof text, "%s+0x%lx (0x%lx past the export ", name,
                              static_cast<unsigned long>(offset),
                              static_cast<unsigned long>(offset - nearest->start));
                return text + Undecorated(nearest->name) + ")";
            }
            std::snprintf(text, sizeof text, "%s+0x%lx", name, static_cast<unsigned long>(offset));
            return text;
        }
    }
    // Reached for null, for an address in no module, such as the heap, and when the module's path
    // could not be had.
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

// True for an address in a loaded image, code or data alike, or on the calling thread's own stack;
// another thread's stack and the heap give false.
bool IsImageOrStackAddress(const void* address) {
    // The calling thread's stack is one reservation: the one that holds a
    // local of this function.
    MEMORY_BASIC_INFORMATION region, stack;
    // volatile, so that the local has a real place on the stack to ask about.
    const volatile char here = 0;
    if (VirtualQuery(address, &region, sizeof region) != sizeof region) return false;
    if (region.Type == MEM_IMAGE) return true;
    // All pages of one reservation share an AllocationBase, whatever their protection. Free memory
    // has none, hence the test against null.
    return VirtualQuery(const_cast<const char*>(&here), &stack, sizeof stack) == sizeof stack &&
           region.AllocationBase != nullptr && region.AllocationBase == stack.AllocationBase;
}

}  // namespace vekHostPlatform
