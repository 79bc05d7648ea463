// BinaryExports.h - what a plug-in binary's file says about it before it is
// loaded: its format, the names it exports, and so the slot layout its
// compiler gave its virtual tables.
#ifndef VEKHOST_BINARY_BINARYEXPORTS_H
#define VEKHOST_BINARY_BINARYEXPORTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "binary/SlotTables.h"

namespace vekDriver {

enum class BinaryFormat { kElf, kPe, kOther };

struct BinaryFacts {
    BinaryFormat format = BinaryFormat::kOther;
    uint16_t peMachine = 0;  // 0x14C for 32-bit x86
    // A PE file's export table, in its order; an ELF file's defined dynamic
    // symbols that another module can see.
    std::vector<std::string> exportNames;
    // A PE file's: where each export name's function lies, relative to the
    // image (exportRvas[i] for exportNames[i]), and the image's size.
    std::vector<uint32_t> exportRvas;
    uint32_t imageSize = 0;
    // A PE file's: the optional header's magic (0x10B for a 32-bit image,
    // 0x20B for a 64-bit one), whether its header marks it a DLL, the DLLs
    // its import table names, as written, and the text of its ".vekbld"
    // section (vekPlugin/BuildMark.cpp), empty when it has none.
    uint16_t peMagic = 0;
    bool peIsDll = false;
    std::vector<std::string> importDlls;
    std::string buildMark;
    // An ELF file's static symbol table, when it was not stripped: the
    // functions it defines but keeps to itself.
    std::vector<std::string> localNames;
    PluginAbi abi = PluginAbi::kGnu;  // the layout the file shows
    std::string abiReason;            // how abi was told, for the reader
};

// False with the reason when the file cannot be read or a PE file's headers
// are cut short; an ELF or unknown file is not parsed further.
bool ReadBinaryFacts(const std::string& path, BinaryFacts* facts, std::string* error);

// The layout of a PE file by its export names:
//   ??_7Class@@6B@ (a Microsoft virtual table)  -> msvc
//   _ZTV... (a g++ virtual table)               -> gnu
//   otherwise any ?-decorated name -> msvc, any _Z name -> gnu;
//   no C++ name at all (a DLL exporting only the factory) -> msvc, the
//   engine's own, which is the only one it can load anyway.
PluginAbi AbiFromExports(const std::vector<std::string>& names, std::string* reason);

// Why a binary that exports no plain CreateObjClass has none, when the file
// shows it: the factory under a C++ name (g++'s _Z...14CreateObjClass...,
// Microsoft's ?CreateObjClass@...), exported or, on ELF, kept local by the
// link, and the fix. Empty when the file shows no such name.
std::string FactoryLinkageFault(const BinaryFacts& facts);

}  // namespace vekDriver

#endif  // VEKHOST_BINARY_BINARYEXPORTS_H
