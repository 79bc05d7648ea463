// TableExports.h - which exported member function each slot of a class
// object's virtual table holds, and those names read back as C++: the
// binary interface as the engine meets it, slot by slot.
#ifndef VEK_DRIVER_TABLEEXPORTS_H
#define VEK_DRIVER_TABLEEXPORTS_H

#include <cstdint>
#include <string>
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

struct SlotOccupant {
    int32_t slot = 0;
    bool named = false;  // an exported member function lies at the slot's address
    MemberName member;
    std::string exported;  // its export name
};

// The first count slots of the object's table, each with the exported member
// of the plug-in (or of the engine's nyWorld, for the member the world
// library gives) at its address. An entry that jumps through an import
// slot is followed once.
std::vector<SlotOccupant> ReadTableOccupants(const PluginBinary& binary, const ClassObject& object,
                                             int32_t count);

}  // namespace vekDriver

#endif  // VEK_DRIVER_TABLEEXPORTS_H
