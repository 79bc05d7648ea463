// The plug-in's tables against the engine's, slot by slot.
#include "vekhost/validate/checks/CheckGroups.h"

#include "common/NumberFormat.h"
#include "binary/BinaryExports.h"
#include "driver/PluginBinary.h"
#include "driver/TableExports.h"

namespace vekHost {

namespace {

constexpr uint16_t kMachineX86 = 0x14C;

}  // namespace

// Goes from the file's facts to the live object: format and machine are settled before the library
// is opened, so an unsuitable file is reported with its own reason. A true return also sets the
// message, which then serves as the pass's remark.
bool CheckBinaryInterface(const CheckContext& context, std::string* message) {
    vekDriver::BinaryFacts facts;
    std::string reason;
    if (!vekDriver::ReadBinaryFacts(context.pluginPath, &facts, &reason)) {
        *message = reason;
        return false;
    }
    if (facts.format == vekDriver::BinaryFormat::kElf) {
        *message =
            "informational: " + facts.abiReason +
            "; its tables have g++'s layout, two destructor entries and every later slot one "
            "further than the engine's, which loads only Windows DLLs in Microsoft's layout";
        return true;
    }
    if (facts.format != vekDriver::BinaryFormat::kPe) {
        *message = "neither a Windows DLL nor an ELF plug-in";
        return false;
    }
    // Tested ahead of Open, so a DLL for another machine gets this explanation and not a bare
    // loading error.
    if (facts.peMachine != kMachineX86) {
        *message = "a DLL for machine " + Hex32Text(facts.peMachine) +
                   ", not 32-bit x86 (0x14C): the engine cannot load it";
        return false;
    }
    // The file's own layout, whatever --abi says: the engine has no --abi.
    vekDriver::PluginBinary binary;
    // Open fills in the message itself when it fails.
    if (!binary.Open(context.pluginPath, facts.abi, message)) return false;
    vekDriver::ClassObject object = binary.CreateClass();
    if (object.IsNull()) {
        *message = "CreateObjClass returned null";
        return false;
    }
    // The slots are read while the object exists, and the object is deleted before any judging.
    // Everything below uses the table after that, so a ClassTable must not depend on the object.
    const vekDriver::ClassTable table =
        vekDriver::ReadClassTable(binary, object, binary.Layout().classSlots.count);
    object.Delete();

    // For example, the engine's slot 1 is AddParam, but in g++'s table slot 1 is the second
    // destructor entry and AddParam sits at slot 2.
    if (facts.abi == vekDriver::PluginAbi::kGnu) {
        std::string text =
            facts.abiReason +
            ": built with g++'s C++ ABI, which the engine cannot use. Its tables hold two "
            "destructor entries (complete, then deleting) where the engine's hold one "
            "scalar deleting destructor at slot 0, so every slot from 1 on is one off the "
            "engine's";
        // The concrete example is added only where slot 1 exists and an exported name was matched
        // to it; the failure stands without it. A slot can have several names, and the first is
        // enough here.
        if (table.slots.size() > 1 && !table.slots[1].names.empty())
            text += ": the engine's AddParam call at slot 1 lands in " +
                    ReadableMember(table.slots[1].names[0].member);
        *message = text + ". Build the plug-in with Microsoft's ABI (the msvc preset).";
        return false;
    }
    std::string verdict;
    // JudgeClassTable supplies the wording for each outcome. Only kEngines passes; kNotEngines
    // leaves the switch for the failure at the end.
    switch (vekDriver::JudgeClassTable(table, &verdict)) {
    case vekDriver::TableVerdict::kEngines:
        *message = "Microsoft's layout: " + verdict;
        return true;
    case vekDriver::TableVerdict::kNotExported:
        *message = verdict;  // the author's fix; the slots cannot be judged without it
        return false;
    case vekDriver::TableVerdict::kNotEngines: break;
    }
    *message = "Microsoft's layout, but " + verdict;
    return false;
}

}  // namespace vekHost
