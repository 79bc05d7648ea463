// SlotTables.h - where each virtual function of the SDK's classes sits in a
// plug-in's virtual tables, for the two layouts a plug-in binary can have.
//
// Index
//   [abi]     PluginAbi: msvc (the engine's), gnu (g++: native .so, mingw DLL)
//   [tables]  ClassSlots, ObjSlots, SlotLayout
//   [layouts] kMsvcSlots, kGnuSlots, SlotsOf
//
// The numbers come from the class tables written beside the SDK headers:
// tests/abi/expected/msvc-x86.txt for Microsoft's layout (checked against clang's
// i686-pc-windows-msvc dump), tests/abi/ItaniumSlotsTest.cpp for g++'s.
// The driver's tests compare both tables with those sources.
#ifndef VEKHOST_BINARY_SLOTTABLES_H
#define VEKHOST_BINARY_SLOTTABLES_H

#include <cstdint>
#include <string>

namespace vekDriver {

// ---- [abi] ------------------------------------------------------------------

enum class PluginAbi {
    kMsvc,  // one scalar deleting destructor at slot 0, called (this, flags)
    kGnu,   // complete and deleting destructors at 0 and 1; every later slot one further
};

const char* AbiName(PluginAbi abi);  // "msvc", "gnu"
// False for any other text.
bool ParseAbiName(const std::string& text, PluginAbi* abi);

// ---- [tables] ---------------------------------------------------------------

// vekModuleClass's twenty slots, then vekObjClass's nine, then
// vekCustomClass's three: one table serves every class of the chain.
struct ClassSlots {
    int32_t destroy;  // the deleting destructor
    int32_t AddParam;
    int32_t SortParams;
    int32_t SetModule;
    int32_t GetModule;
    int32_t AddRef;
    int32_t Release;
    int32_t GetRefCount;
    int32_t GetParamByName;
    int32_t GetParamByIndex;
    int32_t PrintParams;
    int32_t Create;
    int32_t Setup;
    int32_t GetName;
    int32_t GetNext;
    int32_t SetNext;
    int32_t PrintComments;
    int32_t Save;
    int32_t Backup;
    int32_t backup_file;
    int32_t CreateObj;
    int32_t Identify;
    int32_t ParamChanged;
    int32_t PrintInfo;
    int32_t LoadData;
    int32_t SaveData;
    int32_t GetDataSize;
    int32_t GetClassID;
    int32_t SetClassID;
    int32_t CreateCustomStatic;
    int32_t CreateCustomDynamic;
    int32_t CreateCustomDynamicEvent;
    int32_t count;  // entries in a custom class's table
};

// vekObj's nine slots.
struct ObjSlots {
    int32_t destroy;
    int32_t GetName;
    int32_t GetClass;
    int32_t LoadData;
    int32_t SaveData;
    int32_t GetDataSize;
    int32_t LoadData_2;
    int32_t SaveData_2;
    int32_t GetDataSize_2;
    int32_t count;
};

struct SlotLayout {
    PluginAbi abi;
    // Microsoft's deleting destructor takes a flags word (1: free the
    // object); g++'s deleting entry takes none.
    bool destroyTakesFlags;
    ClassSlots classSlots;
    ObjSlots objSlots;
};

// ---- [layouts] --------------------------------------------------------------

// What the engine calls at each slot of a custom class's table, in slot
// order (the function's name, "~" for the destructor; the argument of the
// GetParam overloads, else null): the message of a layout check names them.
struct SlotFunction {
    const char* function;
    const char* argument;
};
extern const SlotFunction kEngineClassSlots[32];

extern const SlotLayout kMsvcSlots;
extern const SlotLayout kGnuSlots;
const SlotLayout& SlotsOf(PluginAbi abi);

}  // namespace vekDriver

#endif  // VEKHOST_BINARY_SLOTTABLES_H
