// The ELF side of ImportPatch.h: the module's dynamic section read from its
// link map, the JUMP_SLOT and GLOB_DAT relocations of the symbols named
// rewritten in its GOT (made writable for the moment when RELRO has made
// it read-only).
#include "platform/ImportPatch.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace vekHostPlatform {

namespace {

// The relocation types that fill a GOT slot with a function's address, by
// the machine this host is built for.
#if defined(__x86_64__)
constexpr unsigned kJumpSlot = R_X86_64_JUMP_SLOT;
constexpr unsigned kGlobDat = R_X86_64_GLOB_DAT;
#elif defined(__i386__)
constexpr unsigned kJumpSlot = R_386_JMP_SLOT;
constexpr unsigned kGlobDat = R_386_GLOB_DAT;
#elif defined(__aarch64__)
constexpr unsigned kJumpSlot = R_AARCH64_JUMP_SLOT;
constexpr unsigned kGlobDat = R_AARCH64_GLOB_DAT;
#else
#error "the GOT relocation types of this machine are not known here"
#endif

#if UINTPTR_MAX > 0xffffffffu
inline unsigned RelocationType(ElfW(Xword) info) {
    return static_cast<unsigned>(ELF64_R_TYPE(info));
}
inline std::size_t RelocationSymbol(ElfW(Xword) info) {
    return static_cast<std::size_t>(ELF64_R_SYM(info));
}
#else
inline unsigned RelocationType(ElfW(Word) info) {
    return static_cast<unsigned>(ELF32_R_TYPE(info));
}
inline std::size_t RelocationSymbol(ElfW(Word) info) {
    return static_cast<std::size_t>(ELF32_R_SYM(info));
}
#endif

struct RelroRange {
    uintptr_t base = 0;
    const char* name = nullptr;
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

int FindRelro(dl_phdr_info* info, std::size_t, void* data) {
    auto* range = static_cast<RelroRange*>(data);
    if (info->dlpi_addr != range->base || info->dlpi_name == nullptr ||
        std::strcmp(info->dlpi_name, range->name) != 0)
        return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_GNU_RELRO) {
            range->begin = info->dlpi_addr + header.p_vaddr;
            range->end = range->begin + header.p_memsz;
        }
    }
    return 1;
}

struct Module {
    uintptr_t base = 0;
    const ElfW(Sym) * symbols = nullptr;
    const char* strings = nullptr;
    RelroRange relro;
};

// glibc has relocated the dynamic section's addresses on the machines
// above; a value below the base is still an offset.
uintptr_t InModule(const Module& module, ElfW(Addr) value) {
    return value < module.base ? module.base + value : value;
}

bool WriteSlot(const Module& module, void** slot, const void* replacement, std::string* error) {
    if (*slot == replacement) return true;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t address = reinterpret_cast<uintptr_t>(slot);
    void* start = reinterpret_cast<void*>(address & ~(page - 1));
    const bool readOnly = address >= module.relro.begin && address < module.relro.end;
    if (readOnly && mprotect(start, page, PROT_READ | PROT_WRITE) != 0) {
        *error = std::string("cannot make the GOT writable: ") + std::strerror(errno);
        return false;
    }
    *slot = const_cast<void*>(replacement);
    if (readOnly) mprotect(start, page, PROT_READ);
    return true;
}

template <typename Relocation>
bool PatchTable(const Module& module, const Relocation* table, std::size_t bytes,
                const std::vector<ImportReplacement>& replacements, std::vector<bool>* replaced,
                std::string* error) {
    if (table == nullptr) return true;
    for (std::size_t i = 0; i < bytes / sizeof(Relocation); ++i) {
        const unsigned type = RelocationType(table[i].r_info);
        if (type != kJumpSlot && type != kGlobDat) continue;
        const std::size_t symbol = RelocationSymbol(table[i].r_info);
        if (symbol == 0) continue;
        const char* name = module.strings + module.symbols[symbol].st_name;
        for (std::size_t r = 0; r < replacements.size(); ++r) {
            if (std::strcmp(name, replacements[r].name) != 0) continue;
            void** slot = reinterpret_cast<void**>(module.base + table[i].r_offset);
            if (!WriteSlot(module, slot, replacements[r].replacement, error)) return false;
            (*replaced)[r] = true;
        }
    }
    return true;
}

// A function of a file's own symbol table (.symtab): the plug-ins export
// their factory alone, so dladdr names none of their members.
struct FileFunction {
    uintptr_t start;
    uintptr_t size;
    std::string name;
};

std::vector<FileFunction> ReadFileFunctions(const char* path) {
    std::vector<FileFunction> functions;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(ElfW(Ehdr))) return functions;
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(bytes.data());
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header->e_shoff == 0 ||
        header->e_shoff + header->e_shnum * sizeof(ElfW(Shdr)) > bytes.size())
        return functions;
    const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(bytes.data() + header->e_shoff);
    for (ElfW(Half) i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_SYMTAB || sections[i].sh_link >= header->e_shnum) continue;
        const ElfW(Shdr)& names = sections[sections[i].sh_link];
        if (sections[i].sh_offset + sections[i].sh_size > bytes.size() ||
            names.sh_offset + names.sh_size > bytes.size())
            continue;
        const auto* symbols =
            reinterpret_cast<const ElfW(Sym)*>(bytes.data() + sections[i].sh_offset);
        for (std::size_t k = 0; k < sections[i].sh_size / sizeof(ElfW(Sym)); ++k) {
            if (ELF64_ST_TYPE(symbols[k].st_info) != STT_FUNC || symbols[k].st_value == 0 ||
                symbols[k].st_name >= names.sh_size)
                continue;
            const char* name = bytes.data() + names.sh_offset + symbols[k].st_name;
            functions.push_back(
                FileFunction{symbols[k].st_value, symbols[k].st_size,
                             std::string(name, strnlen(name, names.sh_size - symbols[k].st_name))});
        }
    }
    std::sort(functions.begin(), functions.end(),
              [](const FileFunction& a, const FileFunction& b) { return a.start < b.start; });
    return functions;
}

// The function of the module file that holds the image offset, or null.
const FileFunction* FileFunctionAt(const char* path, uintptr_t offset) {
    static std::mutex lock;
    static std::map<std::string, std::vector<FileFunction>> files;
    std::lock_guard<std::mutex> hold(lock);
    auto found = files.find(path);
    if (found == files.end()) found = files.emplace(path, ReadFileFunctions(path)).first;
    const std::vector<FileFunction>& functions = found->second;
    auto after = std::upper_bound(functions.begin(), functions.end(), offset,
                                  [](uintptr_t at, const FileFunction& f) { return at < f.start; });
    if (after == functions.begin()) return nullptr;
    const FileFunction& candidate = *(after - 1);
    return offset < candidate.start + std::max<uintptr_t>(candidate.size, 1) ? &candidate : nullptr;
}

std::string Readable(const char* mangled) {
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable != nullptr ? readable : mangled;
    std::free(readable);
    return name;
}

}  // namespace

std::string ImportPatchUnavailable() { return std::string(); }

bool ReplaceImports(void* library, const std::vector<ImportReplacement>& replacements,
                    std::vector<bool>* replaced, std::string* error) {
    replaced->assign(replacements.size(), false);
    link_map* map = nullptr;
    if (library == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        *error = "the loader gives no link map of the library";
        return false;
    }
    Module module;
    module.base = map->l_addr;
    module.relro.base = map->l_addr;
    module.relro.name = map->l_name;
    dl_iterate_phdr(FindRelro, &module.relro);

    ElfW(Addr) jumpRelocations = 0, relocations = 0;
    std::size_t jumpBytes = 0, relocationBytes = 0;
    ElfW(Sxword) jumpKind = 0;
    bool rela = false;
    for (const ElfW(Dyn)* entry = map->l_ld; entry != nullptr && entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB:
            module.symbols =
                reinterpret_cast<const ElfW(Sym)*>(InModule(module, entry->d_un.d_ptr));
            break;
        case DT_STRTAB:
            module.strings = reinterpret_cast<const char*>(InModule(module, entry->d_un.d_ptr));
            break;
        case DT_JMPREL: jumpRelocations = entry->d_un.d_ptr; break;
        case DT_PLTRELSZ: jumpBytes = entry->d_un.d_val; break;
        case DT_PLTREL: jumpKind = static_cast<ElfW(Sxword)>(entry->d_un.d_val); break;
        case DT_RELA:
            relocations = entry->d_un.d_ptr;
            rela = true;
            break;
        case DT_RELASZ: relocationBytes = entry->d_un.d_val; break;
        case DT_REL: relocations = entry->d_un.d_ptr; break;
        case DT_RELSZ: relocationBytes = entry->d_un.d_val; break;
        default: break;
        }
    }
    if (module.symbols == nullptr || module.strings == nullptr) {
        *error = "the library's dynamic section names no symbol table";
        return false;
    }
    const uintptr_t jumps = jumpRelocations != 0 ? InModule(module, jumpRelocations) : 0;
    const uintptr_t others = relocations != 0 ? InModule(module, relocations) : 0;
    bool ok = jumpKind == DT_RELA ? PatchTable(module, reinterpret_cast<const ElfW(Rela)*>(jumps),
                                               jumpBytes, replacements, replaced, error)
                                  : PatchTable(module, reinterpret_cast<const ElfW(Rel)*>(jumps),
                                               jumpBytes, replacements, replaced, error);
    if (ok)
        ok = rela ? PatchTable(module, reinterpret_cast<const ElfW(Rela)*>(others), relocationBytes,
                               replacements, replaced, error)
                  : PatchTable(module, reinterpret_cast<const ElfW(Rel)*>(others), relocationBytes,
                               replacements, replaced, error);
    return ok;
}

std::string DescribeAddress(const void* address) {
    char number[32];
    std::snprintf(number, sizeof number, "%p", address);
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return number;
    const char* slash = std::strrchr(info.dli_fname, '/');
    const std::string module = slash != nullptr ? slash + 1 : info.dli_fname;
    char offset[32];
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    if (info.dli_sname != nullptr && info.dli_saddr != nullptr) {
        std::snprintf(offset, sizeof offset, "+0x%zx",
                      static_cast<std::size_t>(at - reinterpret_cast<uintptr_t>(info.dli_saddr)));
        return Readable(info.dli_sname) + offset + " in " + module;
    }
    const uintptr_t inImage = at - reinterpret_cast<uintptr_t>(info.dli_fbase);
    if (const FileFunction* function = FileFunctionAt(info.dli_fname, inImage)) {
        std::snprintf(offset, sizeof offset, "+0x%zx",
                      static_cast<std::size_t>(inImage - function->start));
        return Readable(function->name.c_str()) + offset + " in " + module;
    }
    std::snprintf(offset, sizeof offset, "+0x%zx", static_cast<std::size_t>(inImage));
    return module + offset;
}

bool IsImageOrStackAddress(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr) return true;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return false;
    void* stack = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &stack, &size) == 0;
    pthread_attr_destroy(&attributes);
    const char* at = static_cast<const char*>(address);
    return known && at >= static_cast<const char*>(stack) &&
           at < static_cast<const char*>(stack) + size;
}

}  // namespace vekHostPlatform
