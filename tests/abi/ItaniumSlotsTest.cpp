// The virtual slots g++ (Itanium C++ ABI) gives the SDK classes keep the
// host's order. Itanium counts the destructor as two entries, complete and
// deleting, so every host slot after 0 is one further on; the overloaded
// GetParam pair stays in the order written (VEK_OVERLOADED_VIRTUAL_PAIR
// reverses it only for Microsoft's compiler).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "cusOmni2.h"

namespace {

// An Itanium pointer to a virtual member function holds 1 plus the byte
// offset of the function's entry from the table's address point.
template <typename Member>
std::ptrdiff_t ItaniumEntry(Member member) {
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t), "an Itanium member pointer");
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    if ((words[0] & 1) == 0) return -1;  // not virtual
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct Slot {
    const char* function;
    std::ptrdiff_t itaniumEntry;
    int hostSlot;
};

#define VEK_SLOT(member, hostSlot) \
    Slot { #member, ItaniumEntry(&member), hostSlot }

TEST(ItaniumSlots, FollowTheHostsSlotsShiftedByTheSecondDestructorEntry) {
    using GetParamByName = vekParam* (vekModuleClass::*)(char*);
    using GetParamByIndex = vekParam* (vekModuleClass::*)(int);
    // The slots beside a constant-text form of the same name.
    using TextSlot = void (vekModuleClass::*)(char*);
    using SetupSlot = void (vekModuleClass::*)(char*, char*, char*, vekModuleClass*);
    using PathSlot = int (vekModuleClass::*)(char*);
    using TypeSlot = int (vekObjClass::*)(char*);
    const Slot slots[] = {
        VEK_SLOT(vekModuleClass::AddParam, 1),
        VEK_SLOT(vekModuleClass::SortParams, 2),
        Slot{"vekModuleClass::SetModule",
             ItaniumEntry(static_cast<TextSlot>(&vekModuleClass::SetModule)), 3},
        VEK_SLOT(vekModuleClass::GetModule, 4),
        VEK_SLOT(vekModuleClass::AddRef, 5),
        VEK_SLOT(vekModuleClass::Release, 6),
        VEK_SLOT(vekModuleClass::GetRefCount, 7),
        Slot{"vekModuleClass::GetParam(char*)",
             ItaniumEntry(static_cast<GetParamByName>(&vekModuleClass::GetParam)), 8},
        Slot{"vekModuleClass::GetParam(int)",
             ItaniumEntry(static_cast<GetParamByIndex>(&vekModuleClass::GetParam)), 9},
        VEK_SLOT(vekModuleClass::PrintParams, 10),
        VEK_SLOT(vekModuleClass::Create, 11),
        Slot{"vekModuleClass::Setup", ItaniumEntry(static_cast<SetupSlot>(&vekModuleClass::Setup)),
             12},
        VEK_SLOT(vekModuleClass::GetName, 13),
        VEK_SLOT(vekModuleClass::GetNext, 14),
        VEK_SLOT(vekModuleClass::SetNext, 15),
        VEK_SLOT(vekModuleClass::PrintComments, 16),
        Slot{"vekModuleClass::Save", ItaniumEntry(static_cast<PathSlot>(&vekModuleClass::Save)),
             17},
        VEK_SLOT(vekModuleClass::Backup, 18),
        Slot{"vekModuleClass::backup_file",
             ItaniumEntry(static_cast<PathSlot>(&vekModuleClass::backup_file)), 19},
        VEK_SLOT(vekObjClass::CreateObj, 20),
        Slot{"vekObjClass::Identify", ItaniumEntry(static_cast<TypeSlot>(&vekObjClass::Identify)),
             21},
        VEK_SLOT(vekObjClass::ParamChanged, 22),
        VEK_SLOT(vekObjClass::PrintInfo, 23),
        VEK_SLOT(vekObjClass::LoadData, 24),
        VEK_SLOT(vekObjClass::SaveData, 25),
        VEK_SLOT(vekObjClass::GetDataSize, 26),
        VEK_SLOT(vekObjClass::GetClassID, 27),
        VEK_SLOT(vekObjClass::SetClassID, 28),
        VEK_SLOT(vekCustomClass::CreateCustomStatic, 29),
        VEK_SLOT(vekCustomClass::CreateCustomDynamic, 30),
        VEK_SLOT(vekCustomClass::CreateCustomDynamicEvent, 31),
        // The light class's overriders stay in the slots they replace.
        VEK_SLOT(vekOmni2Class::AddRef, 5),
        VEK_SLOT(vekOmni2Class::Release, 6),
        VEK_SLOT(vekOmni2Class::Create, 11),
        VEK_SLOT(vekOmni2Class::CreateCustomStatic, 29),
        VEK_SLOT(vekObj::GetName, 1),
        VEK_SLOT(vekObj::GetClass, 2),
        VEK_SLOT(vekObj::LoadData, 3),
        VEK_SLOT(vekObj::SaveData, 4),
        VEK_SLOT(vekObj::GetDataSize, 5),
        VEK_SLOT(vekObj::LoadData_2, 6),
        VEK_SLOT(vekObj::SaveData_2, 7),
        VEK_SLOT(vekObj::GetDataSize_2, 8),
    };
    for (const Slot& slot : slots) EXPECT_EQ(slot.itaniumEntry, slot.hostSlot + 1) << slot.function;
}

}  // namespace
