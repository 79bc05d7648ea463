// The plug-in's tables against the engine's, slot by slot.
#include "vekhost/validate/checks/CheckGroups.h"

#include <vector>

#include "common/NumberFormat.h"
#include "driver/BinaryExports.h"
#include "driver/PluginBinary.h"
#include "driver/TableExports.h"

namespace vekHost {

namespace {

using vekDriver::PluginAbi;

constexpr uint16_t kMachineX86 = 0x14C;
constexpr int32_t kWorldMemberSlot = 31;  // CreateCustomDynamicEvent, nyWorld's body

std::string EngineCall(int32_t slot) {
    const vekDriver::SlotFunction& expected = vekDriver::kEngineClassSlots[slot];
    if (expected.function[0] == '~') return "the scalar deleting destructor";
    return std::string(expected.function) + "(" + (expected.argument ? expected.argument : "") + ")";
}

bool Holds(const vekDriver::SlotOccupant& occupant, int32_t slot) {
    const vekDriver::SlotFunction& expected = vekDriver::kEngineClassSlots[slot];
    if (occupant.member.function != expected.function) return false;
    return expected.argument == nullptr || occupant.member.arguments == expected.argument;
}

// The slots whose functions are not the engine's, one text each.
std::vector<std::string> Misplaced(const std::vector<vekDriver::SlotOccupant>& occupants) {
    std::vector<std::string> faults;
    for (const vekDriver::SlotOccupant& occupant : occupants) {
        const int32_t slot = occupant.slot;
        // The deleting destructor is the compiler's own and never exported;
        // the world library's member lies outside the plug-in.
        const bool mayBeUnnamed = slot == 0 || slot == kWorldMemberSlot;
        if (!occupant.named) {
            if (!mayBeUnnamed)
                faults.push_back("slot " + IntText(slot) + " holds no exported member where the engine calls " +
                                 EngineCall(slot));
            continue;
        }
        if (!Holds(occupant, slot))
            faults.push_back("slot " + IntText(slot) + " holds " + ReadableMember(occupant.member) +
                             " where the engine calls " + EngineCall(slot));
    }
    return faults;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

}  // namespace

bool CheckBinaryInterface(const CheckContext& context, std::string* message) {
    vekDriver::BinaryFacts facts;
    std::string reason;
    if (!vekDriver::ReadBinaryFacts(context.pluginPath, &facts, &reason)) {
        *message = reason;
        return false;
    }
    if (facts.format == vekDriver::BinaryFormat::kElf) {
        *message = "informational: " + facts.abiReason +
                   "; its tables have g++'s layout, two destructor entries and every later slot one "
                   "further than the engine's, which loads only Windows DLLs in Microsoft's layout";
        return true;
    }
    if (facts.format != vekDriver::BinaryFormat::kPe) {
        *message = "neither a Windows DLL nor an ELF plug-in";
        return false;
    }
    if (facts.peMachine != kMachineX86) {
        *message = "a DLL for machine " + Hex32Text(facts.peMachine) +
                   ", not 32-bit x86 (0x14C): the engine cannot load it";
        return false;
    }
    // The file's own layout, whatever --abi says: the engine has no --abi.
    vekDriver::PluginBinary binary;
    if (!binary.Open(context.pluginPath, facts.abi, message)) return false;
    vekDriver::ClassObject object = binary.CreateClass();
    if (object.IsNull()) {
        *message = "CreateObjClass returned null";
        return false;
    }
    const std::vector<vekDriver::SlotOccupant> occupants =
        vekDriver::ReadTableOccupants(binary, object, binary.Layout().classSlots.count);
    object.Delete();

    if (facts.abi == PluginAbi::kGnu) {
        std::string text = facts.abiReason +
                           ": built with g++'s C++ ABI, which the engine cannot use. Its tables hold two "
                           "destructor entries (complete, then deleting) where the engine's hold one "
                           "scalar deleting destructor at slot 0, so every slot from 1 on is one off the "
                           "engine's";
        if (occupants.size() > 1 && occupants[1].named)
            text += ": the engine's AddParam call at slot 1 lands in " + ReadableMember(occupants[1].member);
        *message = text + ". Build the plug-in with Microsoft's ABI (the msvc preset).";
        return false;
    }
    const std::vector<std::string> faults = Misplaced(occupants);
    if (!faults.empty()) {
        *message = facts.abiReason + ", but its table is not the engine's: " + Joined(faults);
        return false;
    }
    *message = "Microsoft's layout (" + facts.abiReason + "); all " + UnsignedText(occupants.size()) +
               " slots of the class object's table hold the functions the engine calls there";
    return true;
}

}  // namespace vekHost
