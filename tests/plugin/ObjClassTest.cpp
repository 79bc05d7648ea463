// vekObjClass and vekObj: class IDs, the hooks, and the objects' class
// references.
#include <gtest/gtest.h>

#include <cstring>

#include "StandInFixture.h"
#include "platform/vekPlatformFaults.h"
#include "vekQObjClass.h"

namespace {

// A class that names itself differently from its name field.
class RenamedClass : public vekObjClass {
public:
    // Returns a buffer apart from the name field, so comparing pointers tells a virtual GetName
    // call from a direct read of the field.
    char* GetName() override { return shownName; }
    char shownName[16] = "shown";
};

// Tests start with a class named "torch" that has no references and with an empty journal, because
// the journal is cleared after the class is made and set up.
class ObjClassTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        objClass = VEK_NEW vekObjClass();
        ASSERT_NE(objClass, nullptr);
        objClass->Setup(Text("torch"), Text(""), Text(""), nullptr);
        nyJournal::Clear();
    }
    void ReleaseFixture() override { delete objClass; }

    vekObjClass* objClass = nullptr;
};

TEST_F(ObjClassTest, NewClassAnswersItsConstructionValues) {
    EXPECT_EQ(objClass->GetClassID(), 1u);
    EXPECT_EQ(objClass->GetDataSize(), 0u);
    EXPECT_EQ(objClass->reserved1, 0u);
    EXPECT_EQ(objClass->reserved2, 0u);
    EXPECT_EQ(objClass->GetRefCount(), 0);
}

// Zero is dropped, not stored: the ID stays at its initial 1, and a later 7 replaces it.
TEST_F(ObjClassTest, SetClassIdIgnoresZero) {
    objClass->SetClassID(0);
    EXPECT_EQ(objClass->GetClassID(), 1u);
    objClass->SetClassID(7);
    EXPECT_EQ(objClass->GetClassID(), 7u);
    EXPECT_EQ(objClass->classID, 7u);  // the module's own field
}

TEST_F(ObjClassTest, IdentifiesAsNothing) {
    EXPECT_EQ(objClass->Identify(Text("custom")), 0);
    EXPECT_EQ(objClass->Identify(Text("")), 0);
    EXPECT_EQ(objClass->Identify(nullptr), 0);
}

// The line belongs to the step from 0 to 1, not to each object. Two objects print it once; when
// both are gone the count is 0 again, so the third object prints it a second time.
TEST_F(ObjClassTest, FirstReferencePrintsCreatingObjectOnce) {
    vekObj* first = objClass->CreateObj();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(nyConsole::Captured(), "\n  Creating object: 'torch'");
    auto prints = CallsOf("vekConsole_Print");
    ASSERT_EQ(prints.size(), 1u);
    // The journal holds the format string as passed, while the captured console text has the name
    // filled in.
    EXPECT_EQ(prints[0].args[0], "\n  Creating object: '%s'");
    EXPECT_EQ(objClass->GetRefCount(), 1);

    vekObj* second = objClass->CreateObj();
    EXPECT_EQ(CallsOf("vekConsole_Print").size(), 1u);
    EXPECT_EQ(objClass->GetRefCount(), 2);
    EXPECT_EQ(first->GetClass(), objClass);

    delete first;
    delete second;
    EXPECT_EQ(objClass->GetRefCount(), 0);
    vekObj* third = objClass->CreateObj();
    EXPECT_EQ(CallsOf("vekConsole_Print").size(), 2u);
    delete third;

    // SetUp cleared the journal after making the class, so the first allocation recorded is the
    // first object's block.
    const std::string tag = CallsOf("vekMemLeak_Alloc").at(0).args[1];
    EXPECT_NE(tag.find("vekQObjClass"), std::string::npos) << tag;
}

TEST_F(ObjClassTest, BelowZeroNoLineUntilTheCountIsBackAtZero) {
    objClass->Release();
    // The count runs 0, -1, 0, 1. Arriving at 0 from below is silent; only the last step prints.
    objClass->AddRef();  // -1 -> 0
    EXPECT_EQ(nyConsole::Captured(), "");
    objClass->AddRef();  // 0 -> 1
    EXPECT_EQ(nyConsole::Captured(), "\n  Creating object: 'torch'");
}

TEST_F(ObjClassTest, CreateObjWithoutABlockTakesNoReference) {
    // With the object's block refused there is nothing to hold a reference, so the count stays 0,
    // no line is printed and one failure is recorded.
    vekPlatformFaults::FailBlockAllocation(1);
    EXPECT_EQ(objClass->CreateObj(), nullptr);
    EXPECT_EQ(objClass->GetRefCount(), 0);
    EXPECT_EQ(nyConsole::Captured(), "");
    EXPECT_EQ(nyMemLeak::Failures().size(), 1u);
}

TEST_F(ObjClassTest, ObjectsBorrowTheClassNameThroughItsVirtualTable) {
    RenamedClass* renamed = VEK_NEW RenamedClass();
    vekObj* object = renamed->CreateObj();
    // This compares addresses, not text: the object hands out the class's own buffer. The object
    // is therefore deleted before the class it borrows from.
    EXPECT_EQ(object->GetName(), renamed->shownName);
    delete object;
    delete renamed;
}

TEST_F(ObjClassTest, DataHooksChangeNothingAndSizesAreZero) {
    // The class reports this 99 as its data size, while its object still reports 0, so the
    // object's size does not follow the class field.
    objClass->dataSize = 99;
    vekObj* object = objClass->CreateObj();
    nyJournal::Clear();
    unsigned char bytes[4] = {1, 2, 3, 4};
    unsigned char* cursor = bytes;
    object->LoadData(&cursor);
    object->SaveData(&cursor);
    object->LoadData_2(&cursor);
    object->SaveData_2(&cursor);
    objClass->LoadData(bytes);
    objClass->SaveData(bytes);
    objClass->ParamChanged(nullptr);
    objClass->PrintInfo();
    // The object hooks receive the cursor's address and could move it, so both the cursor and the
    // bytes it points at (1 + 2 + 3 + 4 = 10) are checked.
    EXPECT_EQ(cursor, bytes);
    EXPECT_EQ(bytes[0] + bytes[1] + bytes[2] + bytes[3], 10);
    EXPECT_EQ(object->GetDataSize(), 0u);
    EXPECT_EQ(object->GetDataSize_2(), 0u);
    EXPECT_EQ(objClass->GetDataSize(), 99u);
    EXPECT_TRUE(nyJournal::Entries().empty());
    delete object;
}

TEST_F(ObjClassTest, CopiedObjectsHoldAndReleaseTheirOwnReferences) {
    vekObjClass* other = VEK_NEW vekObjClass();
    vekObj* object = objClass->CreateObj();
    // Copying takes a further reference on the same class, so the count goes from 1 to 2.
    vekObj* copy = VEK_NEW vekObj(*object);
    EXPECT_EQ(copy->GetClass(), objClass);
    EXPECT_EQ(objClass->GetRefCount(), 2);

    vekObj* elsewhere = other->CreateObj();
    *copy = *elsewhere;  // drops the old class's reference, takes the new one's
    // The assignment moves one reference across: objClass drops from 2 to 1 and other rises from 1
    // to 2.
    EXPECT_EQ(objClass->GetRefCount(), 1);
    EXPECT_EQ(other->GetRefCount(), 2);
    *copy = *copy;
    // Self-assignment must leave the count where it was, at 2.
    EXPECT_EQ(other->GetRefCount(), 2);

    delete object;
    delete copy;
    delete elsewhere;
    EXPECT_EQ(objClass->GetRefCount(), 0);
    EXPECT_EQ(other->GetRefCount(), 0);
    delete other;
}

TEST_F(ObjClassTest, CopiedClassCarriesEveryWord) {
    objClass->dataSize = 12;
    objClass->reserved2 = 34;
    // The count is copied as a plain number: no object stands behind this 5, and the copy still
    // shows 5.
    objClass->refCount = 5;
    vekObjClass* copy = VEK_NEW vekObjClass(*objClass);
    EXPECT_EQ(copy->dataSize, 12u);
    EXPECT_EQ(copy->reserved2, 34u);
    EXPECT_EQ(copy->refCount, 5);
    EXPECT_STREQ(copy->GetName(), "torch");
    objClass->refCount = 0;
    delete copy;
}

}  // namespace
