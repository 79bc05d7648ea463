// The driver's two slot tables: Microsoft's against the hand-written class
// tables the MSVC layout check holds clang's dump to, g++'s against the
// slots g++ itself gives the SDK's members.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "cusOmni2.h"
#include "binary/SlotTables.h"

namespace {

using vekDriver::kEngineClassSlots;
using vekDriver::kGnuSlots;
using vekDriver::kMsvcSlots;

// "vekCustomClass" table of the expected file: slot -> "Class::Function(args)".
std::map<int, std::string> ExpectedTable(const std::string& className) {
    // A file that does not open makes the first getline fail and leaves the map empty; the
    // callers' size assertions then report it.
    std::ifstream file(MSVC_SLOT_TABLE);
    std::map<int, std::string> slots;
    std::string line;
    bool inside = false;
    while (std::getline(file, line)) {
        if (line.rfind("vtable ", 0) == 0) {
            // The whole header line is compared, so asking for vekObj does not also take the rows
            // of vekObjClass. Each further header sets the flag anew, which ends the table being
            // read.
            inside = line == "vtable " + className;
            continue;
        }
        std::istringstream fields(line);
        int slot = 0;
        std::string function;
        // A line that does not start with a number fails the extraction and is passed over. The
        // name is read up to the next blank, so the file must write it without spaces.
        if (inside && fields >> slot >> function) slots[slot] = function;
    }
    return slots;
}

// The function name of "vekModuleClass::GetParam(char*)" with its arguments.
std::string NameWithArguments(const std::string& qualified) {
    // The text must contain "::". In the example above it stands at 14, so the copy starts at 16
    // and gives "GetParam(char*)".
    return qualified.substr(qualified.find("::") + 2);
}

TEST(SlotTables, MicrosoftsAreTheEngineTablesOfTheCustomClassAndTheObject) {
    const std::map<int, std::string> custom = ExpectedTable("vekCustomClass");
    ASSERT_EQ(custom.size(), 32u);
    ASSERT_EQ(kMsvcSlots.classSlots.count, 32);
    // The slot fields are walked as an array, so destroy must stay the first of them and the
    // int32_t fields after it adjacent. Each value is itself an index into the class table.
    const int32_t* slot = &kMsvcSlots.classSlots.destroy;
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(custom.at(slot[i]));
        const std::string expected = NameWithArguments(custom.at(slot[i]));  // "GetParam(char*)"
        const std::string function = expected.substr(0, expected.find('('));
        const vekDriver::SlotFunction& named = kEngineClassSlots[slot[i]];
        // The engine's table writes the destructor as a bare "~", without a class name, so it
        // cannot pass the general comparison below.
        if (function[0] == '~') {
            EXPECT_EQ(std::string(named.function), "~");
            continue;
        }
        EXPECT_EQ(function, named.function);
        // Where the engine's table gives an argument, the full signature is compared, which tells
        // GetParam(char*) from GetParam(int); elsewhere the name alone decides.
        if (named.argument != nullptr) {
            EXPECT_EQ(expected, function + "(" + named.argument + ")");
        }
    }
    const std::map<int, std::string> obj = ExpectedTable("vekObj");
    ASSERT_EQ(obj.size(), 9u);
    const char* objNames[] = {"~",           "GetName",    "GetClass",   "LoadData",     "SaveData",
                              "GetDataSize", "LoadData_2", "SaveData_2", "GetDataSize_2"};
    // objNames must follow the order of the fields from destroy on, as both are walked with one
    // index.
    const int32_t* objSlot = &kMsvcSlots.objSlots.destroy;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(NameWithArguments(obj.at(objSlot[i])).rfind(objNames[i], 0), 0u) << objNames[i];
}

#if defined(__GNUC__) && !defined(_WIN32)
// An Itanium pointer to a virtual member holds 1 plus the entry's byte offset.
template <typename Member>
int32_t ItaniumSlot(Member member) {
    // The pointer is two words, the entry and an adjustment of this. It is copied as bytes because
    // no cast turns a member pointer into an integer.
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    // With 8-byte pointers, entry 3 is held as 25, and (25 - 1) / 8 gives 3 again. The member must
    // be virtual: otherwise the word is the function's address.
    return static_cast<int32_t>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

TEST(SlotTables, GnusAreTheSlotsGxxGivesTheSdkMembers) {
    using ByName = vekParam* (vekModuleClass::*)(char*);
    using ByIndex = vekParam* (vekModuleClass::*)(int);
    const auto& slots = kGnuSlots.classSlots;
    EXPECT_EQ(slots.destroy, 1);  // after the complete destructor at 0
    EXPECT_EQ(slots.AddParam, ItaniumSlot(&vekModuleClass::AddParam));
    // GetParam is overloaded, so its address needs a cast to pick one of the two.
    EXPECT_EQ(slots.GetParamByName, ItaniumSlot(static_cast<ByName>(&vekModuleClass::GetParam)));
    EXPECT_EQ(slots.GetParamByIndex, ItaniumSlot(static_cast<ByIndex>(&vekModuleClass::GetParam)));
    using PathSlot = int (vekModuleClass::*)(char*);
    EXPECT_EQ(slots.backup_file, ItaniumSlot(static_cast<PathSlot>(&vekModuleClass::backup_file)));
    EXPECT_EQ(slots.CreateObj, ItaniumSlot(&vekObjClass::CreateObj));
    EXPECT_EQ(slots.SetClassID, ItaniumSlot(&vekObjClass::SetClassID));
    EXPECT_EQ(slots.CreateCustomStatic, ItaniumSlot(&vekCustomClass::CreateCustomStatic));
    EXPECT_EQ(slots.CreateCustomDynamicEvent,
              ItaniumSlot(&vekCustomClass::CreateCustomDynamicEvent));
    EXPECT_EQ(kGnuSlots.objSlots.GetName, ItaniumSlot(&vekObj::GetName));
    EXPECT_EQ(kGnuSlots.objSlots.GetDataSize_2, ItaniumSlot(&vekObj::GetDataSize_2));
    // Every later entry is Microsoft's plus the second destructor entry.
    const int32_t* gnu = &slots.destroy;
    // The first pair fits the rule too: destroy is 1 for g++, so Microsoft's has to be 0.
    const int32_t* msvc = &kMsvcSlots.classSlots.destroy;
    for (int i = 0; i < 33; ++i) EXPECT_EQ(gnu[i], msvc[i] + 1) << "entry " << i;
}
#endif

}  // namespace
