// Loads the built plug-in binary as a host does: by path, the factory by
// its plain name, every call through the virtual tables.
#include <gtest/gtest.h>

#include "DynamicLibrary.h"

#include "StandInFixture.h"
#include "cusOmni2.h"

namespace {

class PluginLoadTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        library = DynamicLibrary::Open(CUS_OMNI2_PATH);
        ASSERT_NE(library, nullptr) << DynamicLibrary::LastError();
    }
    void TearDown() override {
        if (library) DynamicLibrary::Close(library);
        StandInTest::TearDown();
    }
    void* library = nullptr;
};

TEST_F(PluginLoadTest, FactoryFoundByPlainNameDrivesTheClassThroughItsTables) {
    using Factory = vekModuleClass* (*)();
    auto factory = reinterpret_cast<Factory>(DynamicLibrary::Find(library, "CreateObjClass"));
    ASSERT_NE(factory, nullptr) << DynamicLibrary::LastError();
    EXPECT_EQ(DynamicLibrary::Find(library, "Omni2EntityCallback"), nullptr);  // internal, not exported

    vekModuleClass* module = factory();
    ASSERT_NE(module, nullptr);
    auto* custom = static_cast<vekCustomClass*>(module);
    ASSERT_EQ(custom->Identify(Text("Custom")), 1);
    module->Setup(Text("omni2"), Text(""), Text("lamp1"), nullptr);
    vekParam* style = module->GetParam(Text("STYLE"));
    ASSERT_NE(style, nullptr);
    *static_cast<int32_t*>(style->value) = 2;
    EXPECT_EQ(module->Create(), 0);
    EXPECT_STREQ(module->GetParam(0)->name, "ambient");
    module->PrintParams();
    EXPECT_NE(nyConsole::Captured().find("\n 8: style = 2"), std::string::npos);

    vekQEntityRef entity{};
    entity.brushModel = 9;
    nyWorld::EntityKeys keys;
    keys.Add("axis", "X");
    EXPECT_EQ(custom->CreateCustomStatic(&entity, &keys), 0);
    ASSERT_NE(entity.eventRoutine, nullptr);
    EXPECT_EQ(entity.eventRoutine(&entity, 0, 2, 0, 0), 0);
    EXPECT_EQ(entity.eventRoutine(&entity, 0, 4, 0, 0), 0);
    delete module;

    ASSERT_EQ(nyWorld::Projectors().size(), 1u);
    EXPECT_EQ(nyWorld::Projectors()[0].kind, PROJECTION_TYPE_3);
    EXPECT_EQ(nyWorld::Projectors()[0].direction.x, 1.0f);
    EXPECT_EQ(nyWorld::BrushModelsDrawn(), (std::vector<int>{9}));
    EXPECT_EQ(nyShader::LiveCount(), 0u);
    EXPECT_TRUE(nyMemLeak::Clean()) << nyMemLeak::Report();
}

}  // namespace
