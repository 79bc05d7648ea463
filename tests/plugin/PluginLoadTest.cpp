// Loads the built plug-in binary through the driver, as the host does: by
// path, the factory by its export name, every call by slot number.
#include <gtest/gtest.h>

#include "StandInFixture.h"
#include "driver/ClassObject.h"
#include "session/EngineVerdict.h"
#include "driver/PluginBinary.h"
#include "driver/PluginWorld.h"

namespace {

class PluginLoadTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        std::string error;
        ASSERT_TRUE(binary.Open(CUS_OMNI2_PATH, std::nullopt, &error)) << error;
    }
    // The engine is judged while the binary is open: the tracker's tags
    // point into it.
    void TearDown() override {
        StandInTest::TearDown();
        binary.Close();
    }
    vekDriver::PluginBinary binary;
};

TEST_F(PluginLoadTest, FactoryFoundByItsExportNameDrivesTheClassBySlot) {
    EXPECT_EQ(binary.FindExport("Omni2EntityCallback"), nullptr);  // internal, not exported
    vekDriver::ClassObject module = binary.CreateClass();
    ASSERT_FALSE(module.IsNull());
    ASSERT_TRUE(module.IsCustomClass());
    module.Setup(Text("omni2"), Text(""), Text("lamp1"), nullptr);
    EXPECT_EQ(module.ModuleField(), "lamp1");
    vekParam* style = module.GetParam(Text("STYLE"));
    ASSERT_NE(style, nullptr);
    *static_cast<int32_t*>(style->value) = 2;
    EXPECT_EQ(module.Create(), 0);
    EXPECT_STREQ(module.GetParam(0)->name, "ambient");
    EXPECT_EQ(module.GetParam(module.ParamCountField()), nullptr);
    module.PrintParams();
    EXPECT_NE(nyConsole::Captured().find("\n 8: style = 2"), std::string::npos);

    vekDriver::ObjObject obj = module.CreateObj();
    ASSERT_FALSE(obj.IsNull());
    EXPECT_EQ(obj.GetClass(), module.Address());
    EXPECT_EQ(module.GetRefCount(), 1);
    obj.Delete();
    EXPECT_EQ(module.GetRefCount(), 0);

    vekQEntityRef entity{};
    entity.brushModel = 9;
    nyWorld::EntityKeys keys;
    keys.Add("axis", "X");
    EXPECT_EQ(module.CreateCustomStatic(&entity, &keys), 0);
    ASSERT_NE(entity.eventRoutine, nullptr);
    EXPECT_EQ(entity.eventRoutine(&entity, 0, vekDriver::kEventDraw, 0, 0), 0);
    EXPECT_EQ(entity.eventRoutine(&entity, 0, vekDriver::kEventRelease, 0, 0), 0);
    module.Delete();

    ASSERT_EQ(nyWorld::Projectors().size(), 1u);
    EXPECT_EQ(nyWorld::Projectors()[0].kind, PROJECTION_TYPE_3);
    EXPECT_EQ(nyWorld::Projectors()[0].direction.x, 1.0f);
    EXPECT_EQ(nyWorld::BrushModelsDrawn(), (std::vector<int>{9}));
}

}  // namespace
