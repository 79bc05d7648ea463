// A PE file's export names, read from its headers; an ELF file's symbol
// names, read from its symbol tables.
#include "binary/BinaryExports.h"

#include <cctype>
#include <cstring>
#include <fstream>

#include "vekAbi.h"

namespace vekDriver {

namespace {

// A plug-in larger than this is no plug-in.
constexpr std::size_t kLargestBinary = 512u * 1024u * 1024u;

// The bounds-checked view of the file that the PE and ELF readers go through. Offsets taken from
// the file are arbitrary numbers, so a read that does not fit answers 0 or an empty text instead
// of touching memory outside data_.
class Bytes {
public:
    explicit Bytes(const std::vector<char>& data) : data_(data) {}
    bool Has(std::size_t offset, std::size_t size) const {
        // The subtraction comes after the first test so that neither side can wrap, which offset +
        // size could. With 100 bytes, offset 96 and size 8, 8 <= 4 fails.
        return offset <= data_.size() && size <= data_.size() - offset;
    }
    // Little-endian words; 0 past the end (callers check Has first).
    uint32_t U32(std::size_t offset) const { return Word(offset, 4); }
    uint16_t U16(std::size_t offset) const { return static_cast<uint16_t>(Word(offset, 2)); }
    uint64_t U64(std::size_t offset) const {
        // Each half is checked on its own, so a word cut in the middle gives its low half alone.
        // Ask Has for all 8 bytes where that matters.
        return static_cast<uint64_t>(Word(offset, 4)) | static_cast<uint64_t>(Word(offset + 4, 4))
                                                            << 32;
    }
    uint8_t U8(std::size_t offset) const { return static_cast<uint8_t>(Word(offset, 1)); }
    // The zero-terminated text at offset, cut at the file's end.
    std::string Text(std::size_t offset) const {
        if (offset >= data_.size()) return std::string();
        const char* begin = data_.data() + offset;
        // strnlen stops at the end of the data, so a text without its zero byte is cut there and
        // not read on.
        return std::string(begin, strnlen(begin, data_.size() - offset));
    }

private:
    // Size is at most 4, as more would shift past the 32-bit value. The bytes 50 45 00 00 give
    // 0x50 | 0x45 << 8, that is 0x4550.
    uint32_t Word(std::size_t offset, std::size_t size) const {
        if (!Has(offset, size)) return 0;
        uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(data_[offset + i]))
                     << (8 * i);
        return value;
    }
    // A reference, not a copy: the vector must outlive this object.
    const std::vector<char>& data_;
};

// One row of the PE section table, kept to turn the addresses a loaded image uses into offsets in
// the file.
struct Section {
    uint32_t address;
    // The larger of the size in memory and the size in the file, as ReadPeExports fills it.
    uint32_t size;
    uint32_t fileOffset;
    std::string name;  // up to 8 bytes, not terminated when 8 long
};

// Maps an address in the loaded image to a file offset; the first section that holds it wins. With
// a section at 0x1000 whose bytes start at 0x400, rva 0x1010 gives 0x410. On false, offset is left
// as it was. A result may still lie past the file's end, so reads there must go through Bytes.
bool FileOffset(const std::vector<Section>& sections, uint32_t rva, std::size_t* offset) {
    for (const Section& section : sections) {
        // The first test keeps the subtraction from wrapping below zero.
        if (rva >= section.address && rva - section.address < section.size) {
            *offset = static_cast<std::size_t>(section.fileOffset) + (rva - section.address);
            return true;
        }
    }
    return false;
}

// The DLL names of the import directory at rva: 20-byte descriptors, the
// name's address at +12, up to the all-zero one. A table that runs out of
// the file ends there; the loader judges such a file, not this.
void ReadPeImports(const Bytes& file, const std::vector<Section>& sections, uint32_t rva,
                   BinaryFacts* facts) {
    std::size_t at = 0;
    if (rva == 0 || !FileOffset(sections, rva, &at)) return;
    constexpr std::size_t kMostImports = 4096;
    // The cap and the Has test both end a table that lacks its all-zero descriptor.
    for (std::size_t i = 0; i < kMostImports && file.Has(at, 20); ++i, at += 20) {
        const uint32_t nameRva = file.U32(at + 12);
        // Looks at three of the five fields: the lookup table at +0, the name at +12 and the
        // address table at +16.
        if (nameRva == 0 && file.U32(at) == 0 && file.U32(at + 16) == 0) return;
        std::size_t name = 0;
        // A name outside every section is skipped, and the walk goes on with the next descriptor.
        if (FileOffset(sections, nameRva, &name)) facts->importDlls.push_back(file.Text(name));
    }
}

// Fills facts as it goes, so after a false return some fields may already be set. A DLL without
// exports is a success with no names.
bool ReadPeExports(const Bytes& file, BinaryFacts* facts, std::string* error) {
    const uint32_t peHeader = file.U32(0x3C);
    // 24 bytes are the 4-byte signature and the 20-byte file header behind it; the fields up to
    // +22 read below lie within them.
    if (!file.Has(peHeader, 24) || file.U32(peHeader) != 0x00004550u) {
        *error = "no PE header";
        return false;
    }
    facts->peMachine = file.U16(peHeader + 4);
    constexpr uint16_t kImageFileDll = 0x2000;
    facts->peIsDll = (file.U16(peHeader + 22) & kImageFileDll) != 0;
    const uint16_t sectionCount = file.U16(peHeader + 6);
    const uint16_t optionalSize = file.U16(peHeader + 20);
    const std::size_t optional = peHeader + 24;
    const uint16_t magic = file.U16(optional);
    facts->peMagic = magic;
    facts->imageSize = file.U32(optional + 56);
    // Magic 0x20B marks the 64-bit optional header, whose wider fields push the directories from
    // 96 to 112. Their count is the 4 bytes just before them in both forms.
    const std::size_t directories = optional + (magic == 0x20B ? 112 : 96);
    const uint32_t directoryCount = file.U32(optional + (magic == 0x20B ? 108 : 92));
    std::vector<Section> sections;
    // The section table follows the optional header at the size the file states. A PE header at
    // 0x80 puts the optional header at 0x98, and with a size of 0xE0 the table starts at 0x178.
    const std::size_t table = optional + optionalSize;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = table + 40u * i;
        if (!file.Has(at, 40)) {
            *error = "the section table is cut short";
            return false;
        }
        const uint32_t virtualSize = file.U32(at + 8);
        const uint32_t rawSize = file.U32(at + 16);
        std::string name = file.Text(at);
        // An 8-byte name has no terminator, so Text runs on into the fields behind it; the cut
        // drops those bytes.
        if (name.size() > 8) name.resize(8);
        sections.push_back(Section{file.U32(at + 12), virtualSize > rawSize ? virtualSize : rawSize,
                                   file.U32(at + 20), name});
        // The mark is the text at the start of the section's bytes, up to its first zero byte. If
        // two sections bear the name, the later one counts.
        if (name == ".vekbld") facts->buildMark = file.Text(file.U32(at + 20));
    }
    // Imports are the second directory, 8 bytes after the first. They are read before the exports
    // because a file without exports returns early below.
    ReadPeImports(file, sections, directoryCount >= 2 ? file.U32(directories + 8) : 0, facts);
    if (directoryCount == 0 || !file.Has(directories, 8) || file.U32(directories) == 0)
        return true;  // exports nothing
    std::size_t exports = 0;
    if (!FileOffset(sections, file.U32(directories), &exports) || !file.Has(exports, 40)) {
        *error = "the export directory lies outside every section";
        return false;
    }
    const uint32_t functionCount = file.U32(exports + 20);
    const uint32_t nameCount = file.U32(exports + 24);
    std::size_t functions = 0;
    std::size_t names = 0;
    std::size_t ordinals = 0;
    // The three tables are looked up only when there are names, as a DLL may export by ordinal
    // alone.
    if (nameCount > 0 && (!FileOffset(sections, file.U32(exports + 28), &functions) ||
                          !FileOffset(sections, file.U32(exports + 32), &names) ||
                          !FileOffset(sections, file.U32(exports + 36), &ordinals))) {
        *error = "the export name table lies outside every section";
        return false;
    }
    // The Has test ends the loop at the file's end, however large a nameCount the header claims.
    for (uint32_t i = 0; i < nameCount && file.Has(names + 4u * i, 4); ++i) {
        std::size_t name = 0;
        // Skipping before either push keeps exportNames and exportRvas in step, index for index.
        if (!FileOffset(sections, file.U32(names + 4u * i), &name)) continue;
        // A name's ordinal indexes the table of addresses.
        const uint16_t ordinal = file.U16(ordinals + 2u * i);
        facts->exportNames.push_back(file.Text(name));
        // If the ordinal of name 3 is 5, its address is read at functions + 20. An ordinal beyond
        // the table gives address 0, and the name is still listed.
        facts->exportRvas.push_back(ordinal < functionCount ? file.U32(functions + 4u * ordinal)
                                                            : 0);
    }
    return true;
}

// ELF's numbers, of either word size.
constexpr uint32_t kSymbolTable = 2;    // SHT_SYMTAB
constexpr uint32_t kDynamicTable = 11;  // SHT_DYNSYM
constexpr uint8_t kFunction = 2;        // STT_FUNC
constexpr uint8_t kLocal = 0;           // STB_LOCAL
constexpr uint8_t kInternal = 1;        // STV_INTERNAL
constexpr uint8_t kHidden = 2;          // STV_HIDDEN

// A section header of either word size, with its fields widened to one form.
struct ElfSection {
    uint32_t type;
    std::size_t offset;
    std::size_t size;
    // For a symbol table, the index of the section that holds its names.
    uint32_t link;
    std::size_t entrySize;
};

// The parts of a symbol that decide whether and where its name is listed. info holds the binding
// in its high four bits and the type in its low four: 0x12 is binding 1, global, and type 2, a
// function. The low two bits of other are the visibility.
struct ElfSymbol {
    uint32_t name;
    uint8_t info;
    uint8_t other;
    uint16_t section;
};

// The names of an ELF file's dynamic symbols that it defines for others,
// and those of its static functions it keeps local. A file whose tables
// cannot be read gives no names: the loader judges it, not this.
void ReadElfSymbols(const Bytes& file, BinaryFacts* facts) {
    const bool wide = file.U8(4) == 2;
    if ((file.U8(4) != 1 && !wide) || file.U8(5) != 1) return;  // little-endian only
    const std::size_t headerSize = wide ? 64 : 52;
    if (!file.Has(0, headerSize)) return;
    const uint64_t tableOffset = wide ? file.U64(0x28) : file.U32(0x20);
    const std::size_t entrySize = file.U16(wide ? 0x3A : 0x2E);
    const std::size_t count = file.U16(wide ? 0x3C : 0x30);
    // The minimum entry size keeps the fixed field offsets read below inside the entry that Has
    // checks: the last ends at 64 in the wide form and at 40 in the other.
    if (entrySize < (wide ? 64u : 40u) || tableOffset > SIZE_MAX) return;
    std::vector<ElfSection> sections;
    // All headers are gathered before any symbol is read, because a table's link may name a
    // section that comes later.
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t offset = tableOffset + static_cast<uint64_t>(i) * entrySize;
        if (offset > SIZE_MAX || !file.Has(static_cast<std::size_t>(offset), entrySize)) return;
        const std::size_t at = static_cast<std::size_t>(offset);
        ElfSection section;
        section.type = file.U32(at + 4);
        const uint64_t offset64 = wide ? file.U64(at + 24) : file.U32(at + 16);
        const uint64_t size64 = wide ? file.U64(at + 32) : file.U32(at + 20);
        // This can only be true where size_t is narrower than 64 bits; there it stops the casts
        // below from cutting the number.
        if (offset64 > SIZE_MAX || size64 > SIZE_MAX) return;
        section.offset = static_cast<std::size_t>(offset64);
        section.size = static_cast<std::size_t>(size64);
        section.link = file.U32(at + (wide ? 40 : 24));
        section.entrySize = static_cast<std::size_t>(wide ? file.U64(at + 56) : file.U32(at + 36));
        sections.push_back(section);
    }
    const std::size_t symbolSize = wide ? 24 : 16;
    for (const ElfSection& table : sections) {
        if (table.type != kSymbolTable && table.type != kDynamicTable) continue;
        // Has also proves that offset + size does not wrap, which the loop over the entries relies
        // on.
        if (table.entrySize != symbolSize || table.link >= sections.size() ||
            !file.Has(table.offset, table.size))
            continue;
        const ElfSection& strings = sections[table.link];
        if (!file.Has(strings.offset, strings.size)) continue;
        // Entry 0 is the null symbol.
        for (std::size_t at = table.offset + symbolSize;
             at + symbolSize <= table.offset + table.size; at += symbolSize) {
            // The 64-bit entry has info, other and section right behind the name, at 4, 5 and 6;
            // the 32-bit one has them after value and size, at 12, 13 and 14.
            const ElfSymbol symbol{file.U32(at), file.U8(at + (wide ? 4 : 12)),
                                   file.U8(at + (wide ? 5 : 13)), file.U16(at + (wide ? 6 : 14))};
            if (symbol.section == 0 || symbol.name == 0 || symbol.name >= strings.size)
                continue;  // undefined
            const std::string name = file.Text(strings.offset + symbol.name);
            // A symbol with global binding still counts as local when its visibility is hidden or
            // internal, since other binaries cannot link to it.
            const bool local = (symbol.info >> 4) == kLocal || (symbol.other & 3) == kHidden ||
                               (symbol.other & 3) == kInternal;
            // The dynamic table supplies the exports. The full table adds only local functions, so
            // an exported symbol found in both is not listed twice.
            if (table.type == kDynamicTable) {
                if (!local) facts->exportNames.push_back(name);
            } else if (local && (symbol.info & 0xF) == kFunction) {
                facts->localNames.push_back(name);
            }
        }
    }
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The factory's name under either compiler's C++ decoration, at namespace
// scope or in a namespace, with any arguments: g++'s _Z14CreateObjClassv or
// _ZN4spot14CreateObjClassEv, Microsoft's ?CreateObjClass@@YAPAVx@@XZ.
// The compiler's local pieces of a function (_Z14CreateObjClassv.cold) are
// not its name.
bool IsCppFactoryName(const std::string& name) {
    if (name.find('.') != std::string::npos) return false;
    // The mangled form puts the length before the name, as in 14CreateObjClass.
    static const std::string gnuPart =
        std::to_string(std::strlen(VEK_FACTORY_EXPORT_NAME)) + VEK_FACTORY_EXPORT_NAME;
    // The @ right behind the name keeps out longer names that merely begin with it.
    if (StartsWith(name, "?" VEK_FACTORY_EXPORT_NAME "@")) return true;
    if (!StartsWith(name, "_Z")) return false;
    // A digit before the match means that the length found is the tail of a larger one: in
    // 114CreateObjClass the 14 belongs to 114, another name. Since the text starts with _Z, a
    // match is at index 2 or later and name[at - 1] exists.
    for (std::size_t at = name.find(gnuPart); at != std::string::npos;
         at = name.find(gnuPart, at + 1))
        if (!std::isdigit(static_cast<unsigned char>(name[at - 1]))) return true;
    return false;
}

// The pointer leads into names, so it holds only while that vector is alive and unchanged.
const std::string* FirstCppFactory(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (IsCppFactoryName(name)) return &name;
    return nullptr;
}

}  // namespace

// Returns the tail of a message, starting with a colon, or an empty string when neither list has a
// decorated factory. A plain extern "C" name never matches. Exports are looked at first, so a
// local copy is reported only when no decorated one is exported.
std::string FactoryLinkageFault(const BinaryFacts& facts) {
    static const char kFix[] =
        "; declare it with VEK_DECLARE_FACTORY(YourClass) from vekPlugin.h, or extern \"C\" as "
        "VEK_PLUGIN_EXPORT does, so that it is exported as plain " VEK_FACTORY_EXPORT_NAME;
    if (const std::string* name = FirstCppFactory(facts.exportNames))
        return ": it exports the factory with C++ linkage, as " + *name + kFix;
    if (const std::string* name = FirstCppFactory(facts.localNames))
        return ": it defines the factory with C++ linkage, as " + *name +
               ", which its link kept local" + kFix;
    return std::string();
}

PluginAbi AbiFromExports(const std::vector<std::string>& names, std::string* reason) {
    const std::string* msvcTable = nullptr;
    const std::string* gnuTable = nullptr;
    const std::string* msvcName = nullptr;
    const std::string* gnuName = nullptr;
    for (const std::string& name : names) {
        if (msvcTable == nullptr && StartsWith(name, "??_7")) msvcTable = &name;
        if (gnuTable == nullptr && StartsWith(name, "_ZTV")) gnuTable = &name;
        if (msvcName == nullptr && StartsWith(name, "?")) msvcName = &name;
        if (gnuName == nullptr && StartsWith(name, "_Z")) gnuName = &name;
    }
    if (msvcTable != nullptr) {
        *reason = "exports the Microsoft virtual table " + *msvcTable;
        return PluginAbi::kMsvc;
    }
    if (gnuTable != nullptr) {
        *reason = "exports the g++ virtual table " + *gnuTable;
        return PluginAbi::kGnu;
    }
    if (msvcName != nullptr) {
        *reason = "exports the Microsoft-decorated " + *msvcName;
        return PluginAbi::kMsvc;
    }
    if (gnuName != nullptr) {
        *reason = "exports the g++-mangled " + *gnuName;
        return PluginAbi::kGnu;
    }
    *reason = "exports no C++ name; taken as the engine's own layout";
    return PluginAbi::kMsvc;
}

// Clears facts, loads the whole file and picks the reader by its first bytes. False comes with a
// text in error; on true, error is not written. A file of an unknown format, an empty one
// included, is a success with kOther.
bool ReadBinaryFacts(const std::string& path, BinaryFacts* facts, std::string* error) {
    *facts = BinaryFacts();
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        *error = "cannot open the file";
        return false;
    }
    std::vector<char> data;
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    // tellg answers -1 on failure, so the sign is tested before the cast. The limit is checked
    // before the buffer is allocated.
    if (size < 0 || static_cast<unsigned long long>(size) > kLargestBinary) {
        *error = "not a file of a plug-in's size";
        return false;
    }
    data.resize(static_cast<std::size_t>(size));
    stream.seekg(0, std::ios::beg);
    if (!stream.read(data.data(), static_cast<std::streamsize>(data.size()))) {
        *error = "cannot read the file";
        return false;
    }
    const Bytes file(data);
    // The literal is in two pieces because E is a hex digit and would otherwise become part of the
    // \x7f escape.
    if (file.Has(0, 4) && std::memcmp(data.data(),
                                      "\x7f"
                                      "ELF",
                                      4) == 0) {
        facts->format = BinaryFormat::kElf;
        // Nothing is reported back from here: an ELF file with unreadable tables still succeeds,
        // only without names.
        ReadElfSymbols(file, facts);
        facts->abi = PluginAbi::kGnu;
        facts->abiReason =
            "an ELF binary, whose C++ ABI is always the Itanium one of g++ and clang";
        return true;
    }
    if (file.Has(0, 0x40) && data[0] == 'M' && data[1] == 'Z') {
        facts->format = BinaryFormat::kPe;
        std::string reason;
        if (!ReadPeExports(file, facts, &reason)) {
            *error = reason;
            return false;
        }
        // Needs the export names that ReadPeExports has just gathered.
        facts->abi = AbiFromExports(facts->exportNames, &facts->abiReason);
        facts->abiReason = "a PE DLL that " + facts->abiReason;
        return true;
    }
    facts->format = BinaryFormat::kOther;
    facts->abi = PluginAbi::kGnu;
    facts->abiReason = "neither ELF nor PE; taken as g++'s layout";
    return true;
}

}  // namespace vekDriver
