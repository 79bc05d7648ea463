// BinaryExports.h - what a plug-in binary's file says about it before it is
// loaded: its format, the names it exports, and so the slot layout its
// compiler gave its virtual tables.
#ifndef VEK_DRIVER_BINARYEXPORTS_H
#define VEK_DRIVER_BINARYEXPORTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "driver/SlotTables.h"

namespace vekDriver {

enum class BinaryFormat { kElf, kPe, kOther };

struct BinaryFacts {
    BinaryFormat format = BinaryFormat::kOther;
    uint16_t peMachine = 0;                // 0x14C for 32-bit x86
    std::vector<std::string> exportNames;  // a PE file's export table, in its order
    PluginAbi abi = PluginAbi::kGnu;       // the layout the file shows
    std::string abiReason;                 // how abi was told, for the reader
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

}  // namespace vekDriver

#endif  // VEK_DRIVER_BINARYEXPORTS_H
