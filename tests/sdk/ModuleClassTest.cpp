// vekModuleClass: the parameter table, lookups, sorting, the console
// listing, naming and counting.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "StandInFixture.h"
#include "platform/vekPlatformFaults.h"
#include "vekQModule.h"

namespace {

// Builds one fresh vekModuleClass per test and checks its parameter table, lookups, sorting,
// console listing, text fields and reference count. AddInts binds each new record to an element of
// values, and Order reads the names back by position to show how the table is arranged. Tests that
// compare tracker calls clear the journal just before the step they measure, so only that step is
// counted. ReleaseFixture deletes the module, so a test that deletes it earlier must set the
// pointer to null.
class ModuleClassTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        module = VEK_NEW vekModuleClass();
        ASSERT_NE(module, nullptr);
        // Building the module is itself journaled; without this, tests that expect an empty
        // journal would see that allocation.
        nyJournal::Clear();
    }
    void ReleaseFixture() override { delete module; }

    void AddInts(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            values.push_back(0);
            // The record keeps this address and reads through it when printed. A vector could move
            // its elements as it grows and leave earlier records pointing at freed memory.
            module->AddParam(NewIntParam(name.c_str(), &values.back(), -1));
        }
    }
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (int i = 0; i < module->paramCount; ++i)
            names.push_back(module->GetParam(i) ? module->GetParam(i)->name : "(null)");
        return names;
    }

    vekModuleClass* module = nullptr;
    std::deque<int32_t> values;  // stable addresses for the bound values
};

TEST_F(ModuleClassTest, NewModuleHoldsTheConstructorsValuesAndZeroFill) {
    EXPECT_EQ(module->classID, 1u);
    EXPECT_EQ(module->flags, 1);
    EXPECT_EQ(module->refCount, 0);
    EXPECT_EQ(module->paramCount, 0);
    // The table is not allocated until the first AddParam.
    EXPECT_EQ(module->params, nullptr);
    EXPECT_STREQ(module->GetName(), "");
    EXPECT_STREQ(module->GetModule(), "");
    EXPECT_STREQ(module->file, "");
    EXPECT_EQ(module->GetNext(), nullptr);
}

TEST_F(ModuleClassTest, EmptyModuleHasNothingToFindSortOrPrint) {
    module->PrintParams();
    EXPECT_EQ(nyConsole::Captured(), "");
    EXPECT_EQ(module->GetParam(Text("radius")), nullptr);
    EXPECT_EQ(module->GetParam(0), nullptr);
    module->SortParams();
    // flags is still 1 here, so Create takes its sorting path on a table that does not exist.
    EXPECT_EQ(module->Create(), 0);
    EXPECT_EQ(module->params, nullptr);
    EXPECT_TRUE(nyJournal::Entries().empty());
}

TEST_F(ModuleClassTest, TableGrowsByTenKeepingItsOrder) {
    const std::string vekQModule = "vekQModule";
    AddInts({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"});
    vekParam** roomForTen = module->params;
    auto allocs = CallsOf("vekMemLeak_Alloc");
    // Ten additions cost one allocation. The records come from the ordinary heap and do not show
    // up in the journal.
    ASSERT_EQ(allocs.size(), 1u);
    EXPECT_NE(allocs[0].args[1].find(vekQModule), std::string::npos) << allocs[0].args[1];

    nyJournal::Clear();
    AddInts({"p10"});
    // The new table is obtained before the old one is freed, which is what lets a failed growth
    // keep the old table.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"vekMemLeak_Alloc", "vekMemLeak_Free"}));
    EXPECT_EQ(CallsOf("vekMemLeak_Free")[0].args[0], Ptr(roomForTen));
    EXPECT_EQ(CallsOf("vekMemLeak_Alloc")[0].args[0], Ptr(module->params));
    EXPECT_EQ(module->paramCount, 11);
    EXPECT_EQ(Order(), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7",
                                                 "p8", "p9", "p10"}));

    // The next nine fit in the room for twenty.
    nyJournal::Clear();
    AddInts({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    EXPECT_TRUE(nyJournal::Entries().empty());
}

TEST_F(ModuleClassTest, LookupByNameFoldsCaseAndPrefersTheFront) {
    AddInts({"Radius", "radius", "height"});
    // Both "Radius" and "radius" match once case is folded; the one at position 0 wins.
    EXPECT_EQ(module->GetParam(Text("RADIUS")), module->GetParam(0));
    EXPECT_EQ(module->GetParam(Text("height")), module->GetParam(2));
    // The whole name must match: neither a shorter nor a longer text finds "height".
    EXPECT_EQ(module->GetParam(Text("heigh")), nullptr);
    EXPECT_EQ(module->GetParam(Text("heights")), nullptr);
    EXPECT_EQ(module->GetParam(static_cast<char*>(nullptr)), nullptr);
}

// A string literal goes to the slot itself, through the virtual table: the
// constant forms are no second lookup that a derived class would bypass.
TEST_F(ModuleClassTest, ConstantTextsReachTheSlots) {
    // Counts the calls that arrive at the virtual char* lookup. The using declaration keeps the
    // other GetParam forms visible, which the override would otherwise hide.
    struct Counting : vekModuleClass {
        using vekModuleClass::GetParam;
        vekParam* GetParam(char* name) override {
            ++byName;
            return vekModuleClass::GetParam(name);
        }
        int byName = 0;
    };
    Counting* counting = VEK_NEW Counting();
    ASSERT_NE(counting, nullptr);
    int32_t radius = 0;
    counting->AddParam(NewIntParam("radius", &radius, -1));
    vekModuleClass* base = counting;
    EXPECT_EQ(base->GetParam("RADIUS"), counting->GetParam(0));
    EXPECT_EQ(counting->GetParam("height"), nullptr);
    // The two lookups by name count, one through the base pointer and one through the derived one;
    // GetParam(0) goes by position and adds nothing.
    EXPECT_EQ(counting->byName, 2);

    counting->Setup("omni2", "omni2.txt", "lamp1", nullptr);
    counting->SetModule("lamp2");
    EXPECT_STREQ(counting->GetName(), "omni2");
    EXPECT_STREQ(counting->file, "omni2.txt");
    EXPECT_STREQ(counting->GetModule(), "lamp2");
    delete counting;
}

TEST_F(ModuleClassTest, LookupByPositionIsBoundedBothWays) {
    AddInts({"a", "b"});
    EXPECT_STREQ(module->GetParam(1)->name, "b");
    // Valid positions run from 0 to paramCount - 1, here 0 and 1.
    EXPECT_EQ(module->GetParam(-1), nullptr);
    EXPECT_EQ(module->GetParam(2), nullptr);
}

TEST_F(ModuleClassTest, CreateSortsByFoldedNameWhenBitZeroIsSet) {
    AddInts({"shader", "radius", "color", "Zeta", "a_b", "ab", "a", "_x", "B"});
    module->flags = 0;
    EXPECT_EQ(module->Create(), 0);
    EXPECT_EQ(Order()[0], "shader");  // the bit is clear: order of addition

    // The order shows a fold to lower case: underscore is 95, below 'a' at 97 but above 'Z' at 90.
    // So "a_b" comes before "ab", where a fold to upper case would put it after.
    module->flags = 1;
    EXPECT_EQ(module->Create(), 0);
    // Underscore sorts before letters; a name before its longer names.
    EXPECT_EQ(Order(), (std::vector<std::string>{"_x", "a", "a_b", "ab", "B", "color", "radius",
                                                 "shader", "Zeta"}));
}

TEST_F(ModuleClassTest, PrintParamsNumbersFromOneRightAligned) {
    AddInts({"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11"});
    values[0] = 0;
    // Changed after the record was added: the listing must show the value as it is when printed.
    values[10] = -5;
    module->PrintParams();
    std::string expected;
    for (int i = 1; i <= 11; ++i) {
        char line[64];
        // The line break leads each line, so the listing ends without one. The width of two gives
        // " 1" but "10".
        std::snprintf(line, sizeof line, "\n%2d: p%d = %d", i, i, i == 11 ? -5 : 0);
        expected += line;
    }
    EXPECT_EQ(nyConsole::Captured(), expected);
    auto prints = CallsOf("vekConsole_Print");
    ASSERT_EQ(prints.size(), 11u);
    // The journal holds the format first and the finished text second.
    EXPECT_EQ(prints[0].args[0], "\n%2d: %s = %s");
    EXPECT_EQ(prints[0].args[1], "\n 1: p1 = 0");
    EXPECT_EQ(prints[9].args[1], "\n10: p10 = 0");
}

TEST_F(ModuleClassTest, NullEntriesAreSkippedAndSortLast) {
    AddInts({"b"});
    module->AddParam(nullptr);
    AddInts({"a"});
    EXPECT_EQ(module->paramCount, 3);
    EXPECT_EQ(module->GetParam(1), nullptr);  // by position: the entry as it is
    // The search by name has to step over the null entry at position 1 to reach "a" at position 2.
    EXPECT_STREQ(module->GetParam(Text("a"))->name, "a");
    module->PrintParams();
    // A skipped entry still uses up its number, so the listing goes from 1 to 3.
    EXPECT_EQ(nyConsole::Captured(), "\n 1: b = 0\n 3: a = 0");
    module->SortParams();
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b", "(null)"}));
}

TEST_F(ModuleClassTest, AddParamThatCannotGrowDeletesTheRecordAndKeepsTheTable) {
    AddInts({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"});
    vekParam** before = module->params;
    nyJournal::Clear();
    // The ten records fill the table, so the next block asked for is the larger table; the record
    // itself comes from the heap and is not refused.
    vekPlatformFaults::FailBlockAllocation(1);
    int32_t value = 0;
    module->AddParam(NewIntParam("lost", &value, -1));  // deleted: the sanitizer would see a leak
    // No free is journaled, because the old table stays in use.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"vekMemLeak_AllocFailed"}));
    EXPECT_EQ(module->params, before);
    EXPECT_EQ(module->paramCount, 10);
    EXPECT_EQ(module->GetParam(Text("lost")), nullptr);
    // The table still works.
    AddInts({"p10"});
    // The refusal covered one request, so this growth succeeds.
    EXPECT_EQ(module->paramCount, 11);
}

TEST_F(ModuleClassTest, SetupNamesLinksAndNumbers) {
    vekModuleClass* previous = VEK_NEW vekModuleClass();
    previous->classID = 5;
    module->Setup(Text("omni2"), Text("omni2.txt"), Text("lamp1"), previous);
    EXPECT_STREQ(module->GetName(), "omni2");
    EXPECT_STREQ(module->file, "omni2.txt");
    EXPECT_STREQ(module->GetModule(), "lamp1");
    EXPECT_EQ(module->GetNext(), previous);
    // The number is the previous module's plus one: 5 + 1 = 6.
    EXPECT_EQ(module->classID, 6u);

    module->Setup(Text("again"), Text(""), Text(""), nullptr);
    // With no previous module, Setup leaves the number as it was.
    EXPECT_EQ(module->classID, 6u);
    EXPECT_EQ(module->GetNext(), nullptr);
    module->SetNext(previous);
    // SetNext changes the link alone; numbering belongs to Setup.
    EXPECT_EQ(module->classID, 6u);
    EXPECT_EQ(module->GetNext(), previous);
    delete previous;
}

TEST_F(ModuleClassTest, OverlongTextsAreCutToTheirFields) {
    Text name(std::string(100, 'n'));
    Text file(std::string(300, 'f'));
    Text text(std::string(100, 'm'));
    module->Setup(name, file, text, nullptr);
    EXPECT_EQ(std::string(module->GetName()), std::string(VEK_NAME_SIZE - 1, 'n'));
    EXPECT_EQ(std::string(module->file), std::string(VEK_FILE_SIZE - 1, 'f'));
    EXPECT_EQ(std::string(module->GetModule()), std::string(VEK_MODULE_SIZE - 1, 'm'));
    EXPECT_EQ(module->next, nullptr);  // nothing ran past file into next

    // Exactly the field's size is the shortest text that must be cut, since the terminator needs
    // the last byte.
    module->SetModule(Text(std::string(VEK_MODULE_SIZE, 'x')));
    EXPECT_EQ(std::string(module->GetModule()), std::string(VEK_MODULE_SIZE - 1, 'x'));
    // A null text empties the field.
    module->SetModule(nullptr);
    EXPECT_STREQ(module->GetModule(), "");
}

TEST_F(ModuleClassTest, CountHasNoLowerBoundAndNeverDestroys) {
    module->Release();
    // The count went from 0 to -1 and the module is still usable; the two AddRef calls then bring
    // it to 1.
    EXPECT_EQ(module->GetRefCount(), -1);
    module->AddRef();
    module->AddRef();
    EXPECT_EQ(module->GetRefCount(), 1);
    EXPECT_TRUE(nyJournal::Entries().empty());
}

TEST_F(ModuleClassTest, DestructorDeletesRecordsAndReleasesTableAndBlock) {
    AddInts({"a", "b"});
    // Both addresses are taken now, because the members cannot be read after the delete.
    void* table = module->params;
    void* block = module;
    nyJournal::Clear();
    delete module;
    // ReleaseFixture deletes this pointer too; null makes that a no-op.
    module = nullptr;
    // The table goes first and the module's own block last. The two records are deleted outside
    // the tracker, so they add no entries.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"vekMemLeak_Free", "vekMemLeak_Free"}));
    EXPECT_EQ(CallsOf("vekMemLeak_Free")[0].args[0], Ptr(table));
    EXPECT_EQ(CallsOf("vekMemLeak_Free")[1].args[0], Ptr(block));
}

}  // namespace
