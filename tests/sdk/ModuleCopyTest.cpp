// Copies of a module own their records: each copy's values are bound to
// the copy, and destroying source and copy deletes nothing twice.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "StandInFixture.h"
#include "platform/vekPlatformFaults.h"
#include "vekQModule.h"

namespace {

class ModuleCopyTest : public StandInTest {
protected:
    // A module whose "title" record is bound to its own name field and whose
    // "outside" record is bound to a value that is not part of it.
    vekModuleClass* MakeModule(const char* title) {
        vekModuleClass* module = VEK_NEW vekModuleClass();
        module->Setup(Text(title), Text("file.txt"), Text("lamp"), nullptr);
        module->AddParam(new vekParam("title", module->name, -1));
        module->AddParam(NewIntParam("outside", &outside, -1));
        module->refCount = 3;
        module->flags = 0;
        return module;
    }

    int32_t outside = 42;
};

TEST_F(ModuleCopyTest, CopyConstructorClonesRecordsBoundToTheCopy) {
    vekModuleClass* source = MakeModule("source");
    vekModuleClass* copy = VEK_NEW vekModuleClass(*source);
    ASSERT_NE(copy, nullptr);

    EXPECT_NE(copy->params, source->params);
    ASSERT_EQ(copy->paramCount, 2);
    EXPECT_NE(copy->GetParam(0), source->GetParam(0));
    EXPECT_EQ(copy->GetParam(0)->value, copy->name);  // re-pointed into the copy
    EXPECT_EQ(copy->GetParam(1)->value, &outside);    // left where it was
    EXPECT_EQ(copy->refCount, 3);
    EXPECT_EQ(copy->flags, 0);
    EXPECT_STREQ(copy->GetModule(), "lamp");
    EXPECT_STREQ(copy->file, "file.txt");

    copy->SetModule(Text("other"));
    std::strcpy(copy->name, "copy");
    char text[VEK_VALUE_TEXT_SIZE];
    source->GetParam(0)->FormatValue(text);
    EXPECT_STREQ(text, "source");
    copy->GetParam(0)->FormatValue(text);
    EXPECT_STREQ(text, "copy");

    delete source;
    delete copy;
    EXPECT_TRUE(nyMemLeak::BadFrees().empty());
}

TEST_F(ModuleCopyTest, AssignmentDeletesTheOldRecordsFirst) {
    vekModuleClass* source = MakeModule("source");
    vekModuleClass* target = MakeModule("target");
    int32_t extra = 0;
    target->AddParam(NewIntParam("extra", &extra, -1));
    vekParam** oldTable = target->params;
    nyJournal::Clear();

    *target = *source;
    EXPECT_EQ(CallsOf("vekMemLeak_Free").at(0).args[0], Ptr(oldTable));
    ASSERT_EQ(target->paramCount, 2);
    EXPECT_EQ(target->GetParam(Text("extra")), nullptr);
    EXPECT_EQ(target->GetParam(0)->value, target->name);
    EXPECT_STREQ(target->GetName(), "source");

    *target = *target;  // self-assignment keeps everything
    EXPECT_EQ(target->paramCount, 2);
    EXPECT_EQ(target->GetParam(0)->value, target->name);

    delete source;
    delete target;
}

TEST_F(ModuleCopyTest, RecordTheHeapCannotCloneBecomesANullEntry) {
    vekModuleClass* source = MakeModule("source");
    vekPlatformFaults::FailHeapAllocation(2);
    vekModuleClass* copy = VEK_NEW vekModuleClass(*source);
    ASSERT_EQ(copy->paramCount, 2);
    EXPECT_NE(copy->GetParam(0), nullptr);
    EXPECT_EQ(copy->GetParam(1), nullptr);
    copy->PrintParams();  // skips the null entry
    EXPECT_EQ(nyConsole::Captured(), "\n 1: title = source");
    delete copy;
    delete source;
}

TEST_F(ModuleCopyTest, TableTheTrackerCannotSupplyLeavesTheCopyEmpty) {
    vekModuleClass* source = MakeModule("source");
    vekModuleClass* copy = VEK_NEW vekModuleClass(*source);  // 1st block: the object
    delete copy;
    vekPlatformFaults::FailBlockAllocation(2);  // 2nd block: its table
    copy = VEK_NEW vekModuleClass(*source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->paramCount, 0);
    EXPECT_EQ(copy->params, nullptr);
    EXPECT_EQ(nyMemLeak::Failures().size(), 1u);
    copy->AddParam(NewIntParam("later", &outside, -1));  // and still works
    EXPECT_EQ(copy->paramCount, 1);
    delete copy;
    delete source;
}

}  // namespace
