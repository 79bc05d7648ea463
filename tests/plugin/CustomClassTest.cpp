// vekCustomClass: the "custom" type and the entity entries it does not provide.
#include <gtest/gtest.h>

#include <cstring>

#include "StandInFixture.h"
#include "vekQObjClass.h"

namespace {

// Exercises a plain vekCustomClass through the calls a host would make on it: type matching,
// entity creation, the dynamic event and ordinary object creation. The fixture makes a new object
// for each test and empties the journal afterwards, so the journal checks see only what the test
// itself caused.
class CustomClassTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        custom = VEK_NEW vekCustomClass();
        ASSERT_NE(custom, nullptr);
        nyJournal::Clear();
    }
    void ReleaseFixture() override { delete custom; }
    vekCustomClass* custom = nullptr;
};

TEST_F(CustomClassTest, IdentifyMatchesTheWholeWordInAnyCase) {
    struct Row {
        const char* type;
        int answer;
    } rows[] = {{"custom", 1},  {"CUSTOM", 1}, {"Custom", 1}, {"cUsToM", 1}, {"customs", 0},
                {"custom ", 0}, {"cust", 0},   {"", 0},       {"light", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(custom->Identify(Text(row.type)), row.answer);
    }
}

TEST_F(CustomClassTest, EntityEntriesAreNotProvided) {
    vekQEntityRef entity;
    // The fill pattern and the copy let the later memcmp reveal a write to the entity, even one
    // that stores zeros.
    std::memset(&entity, 0xAB, sizeof entity);
    vekQEntityRef before = entity;
    EXPECT_EQ(custom->CreateCustomStatic(&entity, nullptr), VEK_E_FAIL);
    EXPECT_EQ(custom->CreateCustomStatic(nullptr, nullptr), VEK_E_FAIL);
    EXPECT_EQ(std::memcmp(&entity, &before, sizeof entity), 0);
    EXPECT_EQ(custom->CreateCustomDynamic(nullptr), VEK_E_FAIL);
    // Going through int32_t keeps the code negative, -2147467259, even where long has 64 bits.
    EXPECT_EQ(VEK_E_FAIL, static_cast<long>(static_cast<int32_t>(0x80004005u)));
    EXPECT_TRUE(nyJournal::Entries().empty());
}

TEST_F(CustomClassTest, DynamicEventSlotIsTheWorldLibrarys) {
    float values[3] = {1, 2, 3};
    vekCustomClass* asBase = custom;
    EXPECT_EQ(asBase->CreateCustomDynamicEvent(values), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"vekCustomClass::CreateCustomDynamicEvent"}));
}

TEST_F(CustomClassTest, BehavesAsAnObjectClass) {
    EXPECT_EQ(custom->GetClassID(), 1u);
    EXPECT_EQ(custom->GetDataSize(), 0u);
    custom->Setup(Text("base"), Text(""), Text(""), nullptr);
    vekObj* object = custom->CreateObj();
    EXPECT_EQ(nyConsole::Captured(), "\n  Creating object: 'base'");
    // The test owns the created object; ReleaseFixture deletes only the class.
    delete object;
}

}  // namespace
