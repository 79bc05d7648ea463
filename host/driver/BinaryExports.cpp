// A PE file's export names, read from its headers; an ELF file told apart
// by its magic.
#include "driver/BinaryExports.h"

#include <cstring>
#include <fstream>

namespace vekDriver {

namespace {

// A plug-in larger than this is no plug-in.
constexpr std::size_t kLargestBinary = 512u * 1024u * 1024u;

// A bounded view of the file's bytes. It keeps a reference, so the vector must outlive it and stay
// unchanged. Offsets come from the file itself and may be anything, hence the bounds check in each
// reader.
class Bytes {
public:
    explicit Bytes(const std::vector<char>& data) : data_(data) {}
    bool Has(std::size_t offset, std::size_t size) const {
        // Subtracting instead of adding offset and size avoids overflow. In a 100-byte file,
        // offset 90 leaves 10 bytes, so a size of 10 fits and 11 does not.
        return offset <= data_.size() && size <= data_.size() - offset;
    }
    // Little-endian words; 0 past the end (callers check Has first).
    uint32_t U32(std::size_t offset) const { return Word(offset, 4); }
    uint16_t U16(std::size_t offset) const { return static_cast<uint16_t>(Word(offset, 2)); }
    // The zero-terminated text at offset, cut at the file's end.
    std::string Text(std::size_t offset) const {
        if (offset >= data_.size()) return std::string();
        const char* begin = data_.data() + offset;
        return std::string(begin, strnlen(begin, data_.size() - offset));
    }

private:
    // Built byte by byte, so the host's own byte order and alignment do not matter: 50 45 00 00
    // gives 0x00004550. The step through unsigned char keeps a byte such as 0x80 from being
    // sign-extended over the higher bits.
    uint32_t Word(std::size_t offset, std::size_t size) const {
        if (!Has(offset, size)) return 0;
        uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(data_[offset + i])) << (8 * i);
        return value;
    }
    const std::vector<char>& data_;
};

// Where a section lies once loaded (address, size) and where its bytes start in the file.
struct Section {
    uint32_t address;
    uint32_t size;
    uint32_t fileOffset;
};

// Turns an address relative to the loaded image into a position in the file. With address 0x1000,
// size 0x800 and fileOffset 0x400, rva 0x1234 gives 0x634. The first section that matches wins.
// The result may still lie past the end of the file, so callers go on through the bounded reads of
// Bytes.
bool FileOffset(const std::vector<Section>& sections, uint32_t rva, std::size_t* offset) {
    for (const Section& section : sections) {
        if (rva >= section.address && rva - section.address < section.size) {
            *offset = static_cast<std::size_t>(section.fileOffset) + (rva - section.address);
            return true;
        }
    }
    return false;
}

// Walks from the offset stored at 0x3C to the PE header, the section table and then the export
// directory. The sections are collected first because the directory gives its places as image
// addresses, which only FileOffset can turn into file positions.
bool ReadPeExports(const Bytes& file, BinaryFacts* facts, std::string* error) {
    const uint32_t peHeader = file.U32(0x3C);
    // The 24 bytes are the 4-byte signature and the 20-byte file header after it.
    if (!file.Has(peHeader, 24) || file.U32(peHeader) != 0x00004550u) {
        *error = "no PE header";
        return false;
    }
    facts->peMachine = file.U16(peHeader + 4);
    const uint16_t sectionCount = file.U16(peHeader + 6);
    const uint16_t optionalSize = file.U16(peHeader + 20);
    const std::size_t optional = peHeader + 24;
    const uint16_t magic = file.U16(optional);
    // Magic 0x20B marks the 64-bit form of the optional header, whose wider fields push the
    // directories from 96 to 112. The directory count is the word just before them in both forms.
    const std::size_t directories = optional + (magic == 0x20B ? 112 : 96);
    const uint32_t directoryCount = file.U32(optional + (magic == 0x20B ? 108 : 92));
    std::vector<Section> sections;
    // The header's own stated size leads to the section table, as the number of directories can
    // vary.
    const std::size_t table = optional + optionalSize;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = table + 40u * i;
        if (!file.Has(at, 40)) {
            *error = "the section table is cut short";
            return false;
        }
        const uint32_t virtualSize = file.U32(at + 8);
        const uint32_t rawSize = file.U32(at + 16);
        // The larger of the two sizes decides which addresses belong to the section: 0x900 virtual
        // and 0x800 raw give 0x900.
        sections.push_back(Section{file.U32(at + 12), virtualSize > rawSize ? virtualSize : rawSize,
                                   file.U32(at + 20)});
    }
    // The export directory is the first entry. Its absence is a success with no names, which
    // AbiFromExports then answers with kMsvc.
    if (directoryCount == 0 || !file.Has(directories, 8) || file.U32(directories) == 0)
        return true;  // exports nothing
    std::size_t exports = 0;
    if (!FileOffset(sections, file.U32(directories), &exports) || !file.Has(exports, 40)) {
        *error = "the export directory lies outside every section";
        return false;
    }
    const uint32_t nameCount = file.U32(exports + 24);
    std::size_t names = 0;
    if (nameCount > 0 && !FileOffset(sections, file.U32(exports + 32), &names)) {
        *error = "the export name table lies outside every section";
        return false;
    }
    // Ends at the stated count or where the file does, whichever comes first, and keeps the names
    // found so far. A name whose address lies in no section is skipped.
    for (uint32_t i = 0; i < nameCount && file.Has(names + 4u * i, 4); ++i) {
        std::size_t name = 0;
        if (FileOffset(sections, file.U32(names + 4u * i), &name))
            facts->exportNames.push_back(file.Text(name));
    }
    return true;
}

// A text shorter than the prefix compares unequal, and position 0 is valid even for an empty one.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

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

// The facts are reset first, so nothing from an earlier file remains. After a false return for a
// PE file, format and peMachine may already be filled in.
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
    // tellg gives -1 on failure, so the sign is tested before the cast to an unsigned type. An
    // empty file passes and ends as kOther.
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
    // The literal is split because the E would otherwise be read as another digit of the hex
    // escape.
    if (file.Has(0, 4) && std::memcmp(data.data(), "\x7f" "ELF", 4) == 0) {
        facts->format = BinaryFormat::kElf;
        facts->abi = PluginAbi::kGnu;
        facts->abiReason = "an ELF binary, whose C++ ABI is always the Itanium one of g++ and clang";
        return true;
    }
    // The 0x40 bytes asked for here cover the word at 0x3C that ReadPeExports reads first.
    if (file.Has(0, 0x40) && data[0] == 'M' && data[1] == 'Z') {
        facts->format = BinaryFormat::kPe;
        std::string reason;
        if (!ReadPeExports(file, facts, &reason)) {
            *error = reason;
            return false;
        }
        facts->abi = AbiFromExports(facts->exportNames, &facts->abiReason);
        // The reason from AbiFromExports starts with its verb, so it completes the sentence: "a PE
        // DLL that exports the g++ virtual table ...".
        facts->abiReason = "a PE DLL that " + facts->abiReason;
        return true;
    }
    facts->format = BinaryFormat::kOther;
    facts->abi = PluginAbi::kGnu;
    facts->abiReason = "neither ELF nor PE; taken as g++'s layout";
    return true;
}

}  // namespace vekDriver
