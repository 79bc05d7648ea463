// The class's table read against the SDK base class's exports.
#include "driver/BaseMembers.h"

#include <cstddef>

#include "common/NumberFormat.h"
#include "driver/TableExports.h"

namespace vekDriver {

bool HoldsBaseCreateCustomStatic(const PluginBinary& binary, const ClassObject& object) {
    const int32_t slot = object.Layout().classSlots.CreateCustomStatic;
    const ClassTable table = ReadClassTable(binary, object, slot + 1);
    if (static_cast<std::size_t>(slot) >= table.slots.size()) return false;
    for (const ExportedMember& name : table.slots[static_cast<std::size_t>(slot)].names)
        if (name.member.className == "vekCustomClass" &&
            name.member.function == "CreateCustomStatic")
            return true;
    return false;
}

std::string BaseCreateCustomStaticNote(const ClassObject& object) {
    return "slot " + vekHost::IntText(object.Layout().classSlots.CreateCustomStatic) +
           " of the class's table holds vekCustomClass::CreateCustomStatic, the SDK's own, which "
           "fails every "
           "entity: the class's CreateCustomStatic overrides nothing (declare it long "
           "CreateCustomStatic(vekQEntityRef* entity, void* keySource) override)";
}

}  // namespace vekDriver
