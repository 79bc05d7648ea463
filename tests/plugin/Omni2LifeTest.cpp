// One whole life of the light class, as a host lives it: factory, set-up,
// Create, a world of entities, frames of draws, releases, delete.
#include <gtest/gtest.h>

#include <map>

#include "Omni2Fixture.h"

namespace {

class Omni2LifeTest : public StandInTest {};

TEST_F(Omni2LifeTest, WholeLifeLeavesNothingBehind) {
    vekOmni2Class* light = CreateObjClass();
    ASSERT_NE(light, nullptr);
    light->Setup(Text("omni2"), Text("omni2.txt"), Text("lamp1"), nullptr);
    *static_cast<uint32_t*>(light->GetParam(Text("diffuse"))->value) = 0xFF808080u;
    ASSERT_EQ(light->Create(), 0);
    light->AddRef();  // the host's own reference

    const char* axes[] = {"x", "Y", "z", nullptr, "q"};
    std::vector<vekQEntityRef> entities(5);
    std::vector<nyWorld::EntityKeys> keys(5);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        entities[i] = vekQEntityRef{};
        entities[i].brushModel = static_cast<int32_t>(i) + 1;
        keys[i].Add("origin", std::to_string(i * 10) + " 0 0");
        if (axes[i]) keys[i].Add("axis", axes[i]);
        ASSERT_EQ(light->CreateCustomStatic(&entities[i], &keys[i]), 0);
    }
    EXPECT_EQ(light->GetRefCount(), 6);
    for (int frame = 0; frame < 3; ++frame)
        for (auto& entity : entities) entity.eventRoutine(&entity, 0, VEK_EVENT_DRAW, 0, 0);
    for (auto& entity : entities) entity.eventRoutine(&entity, 0, VEK_EVENT_RELEASE, 0, 0);
    EXPECT_EQ(light->GetRefCount(), 1);
    light->Release();
    delete light;

    EXPECT_EQ(nyWorld::ProjectorCount(), 5u);
    EXPECT_EQ(nyWorld::LightCount(), 5u);
    EXPECT_EQ(nyWorld::BrushDrawCount(), 15u);
    EXPECT_EQ(nyShader::CreatedCount(), 1u);
    EXPECT_EQ(nyShader::LiveCount(), 0u);
    EXPECT_EQ(nyShader::BadDestroys(), 0u);
    ExpectEngineClean();

    // Every tracked block was reported once with its tag, and freed once.
    std::map<std::string, int> balance;
    for (const auto& entry : nyJournal::Entries()) {
        if (entry.function == "vekMemLeak_Alloc") {
            EXPECT_EQ(++balance[entry.args[0]], 1) << "reported twice: " << entry.args[0];
            EXPECT_NE(entry.args[1], "(null)");
        } else if (entry.function == "vekMemLeak_Free") {
            EXPECT_EQ(--balance[entry.args[0]], 0) << "freed twice: " << entry.args[0];
        }
    }
    EXPECT_EQ(nyMemLeak::AllocCount(), 7u);  // class, table, five instances
}

}  // namespace
