// The two slot layouts, one column each.
#include "binary/SlotTables.h"

namespace vekDriver {

const char* AbiName(PluginAbi abi) { return abi == PluginAbi::kMsvc ? "msvc" : "gnu"; }

bool ParseAbiName(const std::string& text, PluginAbi* abi) {
    if (text == "msvc") {
        *abi = PluginAbi::kMsvc;
    } else if (text == "gnu") {
        *abi = PluginAbi::kGnu;
    } else {
        return false;
    }
    return true;
}

// Microsoft's layout is the engine's: the slot numbers of the SDK headers.
// g++ gives the destructor two entries, so every slot from AddParam on is
// one further; GetParam(char*) stays before GetParam(int) in both, since
// the SDK declares the pair reversed for Microsoft's compiler.
const SlotLayout kMsvcSlots = {
    PluginAbi::kMsvc,
    true,
    {
        0,   // destroy: the scalar deleting destructor
        1,   // AddParam
        2,   // SortParams
        3,   // SetModule
        4,   // GetModule
        5,   // AddRef
        6,   // Release
        7,   // GetRefCount
        8,   // GetParam(char*)
        9,   // GetParam(int)
        10,  // PrintParams
        11,  // Create
        12,  // Setup
        13,  // GetName
        14,  // GetNext
        15,  // SetNext
        16,  // PrintComments
        17,  // Save
        18,  // Backup
        19,  // backup_file
        20,  // CreateObj
        21,  // Identify
        22,  // ParamChanged
        23,  // PrintInfo
        24,  // LoadData
        25,  // SaveData
        26,  // GetDataSize
        27,  // GetClassID
        28,  // SetClassID
        29,  // CreateCustomStatic
        30,  // CreateCustomDynamic
        31,  // CreateCustomDynamicEvent
        32,  // count
    },
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
};

const SlotLayout kGnuSlots = {
    PluginAbi::kGnu,
    false,
    {
        1,   // destroy (0 is the complete destructor, which frees nothing)
        2,   // AddParam
        3,   // SortParams
        4,   // SetModule
        5,   // GetModule
        6,   // AddRef
        7,   // Release
        8,   // GetRefCount
        9,   // GetParam(char*)
        10,  // GetParam(int)
        11,  // PrintParams
        12,  // Create
        13,  // Setup
        14,  // GetName
        15,  // GetNext
        16,  // SetNext
        17,  // PrintComments
        18,  // Save
        19,  // Backup
        20,  // backup_file
        21,  // CreateObj
        22,  // Identify
        23,  // ParamChanged
        24,  // PrintInfo
        25,  // LoadData
        26,  // SaveData
        27,  // GetDataSize
        28,  // GetClassID
        29,  // SetClassID
        30,  // CreateCustomStatic
        31,  // CreateCustomDynamic
        32,  // CreateCustomDynamicEvent
        33,  // count
    },
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
};

const SlotFunction kEngineClassSlots[32] = {
    {"~", nullptr},
    {"AddParam", nullptr},
    {"SortParams", nullptr},
    {"SetModule", nullptr},
    {"GetModule", nullptr},
    {"AddRef", nullptr},
    {"Release", nullptr},
    {"GetRefCount", nullptr},
    {"GetParam", "char*"},
    {"GetParam", "int"},
    {"PrintParams", nullptr},
    {"Create", nullptr},
    {"Setup", nullptr},
    {"GetName", nullptr},
    {"GetNext", nullptr},
    {"SetNext", nullptr},
    {"PrintComments", nullptr},
    {"Save", nullptr},
    {"Backup", nullptr},
    {"backup_file", nullptr},
    {"CreateObj", nullptr},
    {"Identify", nullptr},
    {"ParamChanged", nullptr},
    {"PrintInfo", nullptr},
    {"LoadData", nullptr},
    {"SaveData", nullptr},
    {"GetDataSize", nullptr},
    {"GetClassID", nullptr},
    {"SetClassID", nullptr},
    {"CreateCustomStatic", nullptr},
    {"CreateCustomDynamic", nullptr},
    {"CreateCustomDynamicEvent", nullptr},
};
static_assert(sizeof kEngineClassSlots / sizeof kEngineClassSlots[0] == 32,
              "one name for each of the engine's custom class slots");

const SlotLayout& SlotsOf(PluginAbi abi) {
    return abi == PluginAbi::kMsvc ? kMsvcSlots : kGnuSlots;
}

}  // namespace vekDriver
