// TableExports.h - which exported member function each slot of a class
// object's virtual table holds, and those names read back as C++: the
// binary interface as the engine meets it, slot by slot.
#ifndef VEKHOST_DRIVER_TABLEEXPORTS_H
#define VEKHOST_DRIVER_TABLEEXPORTS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/ClassObject.h"
#include "driver/PluginBinary.h"

namespace vekDriver {

// A member function named by an export, in either compiler's decoration.
struct MemberName {
    std::string className;  // "vekModuleClass"
    std::string function;   // "GetParam", "~" for a destructor
    std::string arguments;  // the decoration's argument part: "PAD", "Pc", "H", "i", ...
    std::string detail;     // "deleting", "complete" for g++'s destructors
};

// False for a name that is not a member function of a class (a C name, a
// virtual table, a constructor, an operator).
bool ParseMemberName(const std::string& exported, MemberName* member);
// "vekModuleClass::GetParam(char*)": the argument part spelled out for the
// few codes the SDK uses, kept as the decoration otherwise.
std::string ReadableMember(const MemberName& member);

struct ExportedMember {
    std::string exported;  // the export name
    MemberName member;     // read back as a member function
};

struct SlotOccupant {
    int32_t slot = 0;
    // Every exported member at the slot's address: one as a rule, several
    // when the linker folded identical bodies into one (lld-link or
    // link.exe /OPT:ICF, a Release build's default), none for a function
    // the binary does not export.
    std::vector<ExportedMember> names;
};

// One entry of a table: the address it holds and, when that is an import
// thunk, the address the thunk jumps to (else 0).
struct TableEntry {
    uintptr_t address = 0;
    uintptr_t jumpTarget = 0;
};

// Each entry with the member functions among the names at its address (an
// entry matched first by itself, then by its thunk's target), in the
// names' order. Names that are no member function are left out.
std::vector<SlotOccupant> MatchSlots(const std::vector<TableEntry>& entries,
                                     const std::vector<std::pair<uintptr_t, std::string>>& exports);

// The class object's table as the binary shows it.
struct ClassTable {
    // The exported virtual tables at the object's table address
    // (??_7vekOmni2Class@@6B@); several when identical tables were folded.
    std::vector<std::string> tableNames;
    std::string typeName;  // the class's name from its type information, when it has some
    std::vector<SlotOccupant> slots;
};

// The class's name: the table's own export, the plug-in's rather than an
// SDK base class's when folding gave it both, else its type information's
// name; empty when the binary shows neither.
std::string ClassNameOf(const ClassTable& table);

// What the table's slots show against the engine's calls.
enum class TableVerdict {
    kEngines,      // each slot holds the function the engine calls there
    kNotEngines,   // a slot holds another function, or one no export names
    kNotExported,  // the class's own members have no export names at all
};

// kEngines when each of the 32 slots holds the function the engine calls
// there (one of the names at its address, when bodies were folded), the
// compiler's deleting destructor at slot 0 and the world library's member
// at slot 31 allowed to be unnamed. The message says what was seen in
// either case: the folded slots, the slots that hold other functions, or
// the class that is not exported.
TableVerdict JudgeClassTable(const ClassTable& table, std::string* message);

// The class's name from Microsoft's type information for 32-bit x86: the
// word before the table at tableAddress points at the complete object
// locator {0, offset, constructor offset, type descriptor, hierarchy}, the
// type descriptor holds {a table, a spare word, ".?AVName@Space@@"}.
// Every pointer is followed only inside [imageBegin, imageEnd). "Space::Name",
// or empty: a build without type information (/GR-) has no locator, and a
// 64-bit host reads none.
std::string MicrosoftTypeName(uintptr_t tableAddress, uintptr_t imageBegin, uintptr_t imageEnd);

// The first count slots of the object's table (an entry that jumps through
// an import slot followed once) matched with the plug-in's exports, the
// table's own export names and, for Microsoft's layout, the type name its
// run-time type information gives.
ClassTable ReadClassTable(const PluginBinary& binary, const ClassObject& object, int32_t count);

}  // namespace vekDriver

#endif  // VEKHOST_DRIVER_TABLEEXPORTS_H
