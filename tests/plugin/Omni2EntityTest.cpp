// Static entities of the light class: what CreateCustomStatic asks the
// engine for, the axis keys, and the event routine.
#include <gtest/gtest.h>

#include <cstring>

#include "Omni2Fixture.h"
#include "platform/vekPlatformFaults.h"

namespace {

// Drives static entities the way an engine would: CreateCustomStatic fills in a record, and later
// events go through the routine stored there. Taking an entity allocates an instance, takes a
// reference on the class, reads the keys and asks for a projector, then for an omni light if a
// light color is set. The release event undoes the instance and the reference. Each record a test
// takes must therefore be released before the class is deleted; the fixture does this for its own
// entity, and tests do it for their local records.
class Omni2EntityTest : public Omni2Test {
protected:
    void SetUp() override {
        Omni2Test::SetUp();
        // Zero bytes leave the instance and the event routine null, which Event relies on for a
        // test that never takes this entity.
        std::memset(&entity, 0, sizeof entity);
        entity.position = {64.0f, -32.0f, 128.0f};
        // The draw test expects this very number in the render call.
        entity.brushModel = 3;
        keys.Add("classname", "omni2");
        keys.Add("origin", "64 -32 128");
    }
    // The entity goes first because its instance points to the light as owner, and the release
    // event drops a reference there. It does no harm after a test has released the entity itself,
    // since a second release finds no instance.
    void ReleaseFixture() override {
        Release(entity);
        Omni2Test::ReleaseFixture();
    }

    long Take(vekQEntityRef& record, nyWorld::EntityKeys& source) {
        return light->CreateCustomStatic(&record, &source);
    }
    // Calls through the record's own pointer and answers 0 if none was stored. The numbers 11, 22
    // and 33 are fillers that no check looks at.
    static int Event(vekQEntityRef& record, int32_t code) {
        return record.eventRoutine ? record.eventRoutine(&record, 11, code, 22, 33) : 0;
    }
    static void Release(vekQEntityRef& record) { Event(record, VEK_EVENT_RELEASE); }

    // A fatal assertion needs a function returning void, so the count is checked without stopping,
    // and at() guards the access if the list is empty.
    const nyWorld::ProjectorRequest& OnlyProjector() {
        EXPECT_EQ(nyWorld::Projectors().size(), 1u);
        return nyWorld::Projectors().at(0);
    }

    vekQEntityRef entity;
    nyWorld::EntityKeys keys;
};

// Create has set the shader to white and the height to the radius, so both sizes passed to the
// projector are 300. With no axis key the vector is (0, 1, 0), and with both light colors zero no
// light is asked for.
TEST_F(Omni2EntityTest, DefaultEntityGetsOneProjectorOnTheWhiteShaderAndNoLight) {
    light->Create();
    EXPECT_EQ(Take(entity, keys), 0);

    EXPECT_EQ(entity.flags, 0x200u);
    EXPECT_EQ(entity.eventRoutine, &Omni2EntityCallback);
    auto* instance = static_cast<Omni2Instance*>(entity.instance);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->entity, &entity);
    EXPECT_EQ(instance->owner, light);
    EXPECT_EQ(instance->reserved, 0u);
    EXPECT_EQ(instance->origin.x, 64.0f);
    EXPECT_EQ(instance->origin.y, -32.0f);
    EXPECT_EQ(instance->origin.z, 128.0f);

    // The order matters: the instance must exist before the origin is read into it, and the shader
    // before its handle goes to the projector.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"vekMemLeak_Alloc", "vekQShader_CreateShader",
                                        "vekQWorld_GetCoordsValue", "vekQWorld_GetStringValue",
                                        "vekQWorld_AllocateProj"}));
    auto alloc = CallsOf("vekMemLeak_Alloc")[0];
    EXPECT_EQ(alloc.args[0], Ptr(instance));
    EXPECT_NE(alloc.args[1].find("cusOmni2"), std::string::npos);
    EXPECT_EQ(nyShader::NameOf(light->shaderHandle), "white");
    // The engine writes the origin directly into the instance, with no copy between.
    EXPECT_EQ(CallsOf("vekQWorld_GetCoordsValue")[0].args,
              (std::vector<std::string>{Ptr(&keys), "origin", Ptr(&instance->origin)}));
    EXPECT_EQ(CallsOf("vekQWorld_GetStringValue")[0].args,
              (std::vector<std::string>{Ptr(&keys), "axis"}));

    // All twelve arguments, in order.
    const std::vector<std::string> proj = CallsOf("vekQWorld_AllocateProj")[0].args;
    ASSERT_EQ(proj.size(), 12u);
    EXPECT_EQ(proj[0], "2");
    EXPECT_EQ(proj[1], Ptr(light->shaderHandle));
    EXPECT_EQ(proj[2], Ptr(&entity.position));
    // Argument 3 is passed over here; the direction is compared by value through the recorded
    // request below.
    EXPECT_EQ(proj[4], "0");
    EXPECT_EQ(proj[5], "0xFFFFFFFF");
    EXPECT_EQ(proj[6], "300");
    EXPECT_EQ(proj[7], "300");
    EXPECT_EQ((std::vector<std::string>(proj.begin() + 8, proj.end())),
              (std::vector<std::string>{"-1", "-1", "28", "0"}));
    const auto& request = OnlyProjector();
    EXPECT_EQ(request.direction.x, 0.0f);
    EXPECT_EQ(request.direction.y, 1.0f);
    EXPECT_EQ(request.direction.z, 0.0f);
    EXPECT_EQ(request.position.x, 64.0f);
    ASSERT_NE(request.projector, nullptr);
    EXPECT_EQ(request.projector->flags, 0x04000000u);
    EXPECT_TRUE(nyWorld::Lights().empty());
}

// The letter x gives (1, 0, 0) and y gives (0, 0, 1); z and everything else, the empty text
// included, give (0, 1, 0). Only the first letter counts, yet the whole text is lower-cased: xAxis
// becomes xaxis.
TEST_F(Omni2EntityTest, AxisPicksTheVectorByItsFirstLetterAfterLowerCasingInPlace) {
    struct Row {
        const char* axis;
        const char* afterwards;
        D3DXVECTOR3 vector;
    } rows[] = {
        {"X", "x", {1, 0, 0}},         {"Y", "y", {0, 0, 1}}, {"z", "z", {0, 1, 0}},
        {"xAxis", "xaxis", {1, 0, 0}}, {"w", "w", {0, 1, 0}}, {"1", "1", {0, 1, 0}},
        {"", "", {0, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.axis);
        // Forgets the projector of the row before, as OnlyProjector expects exactly one.
        nyWorld::Reset();
        nyWorld::EntityKeys source;
        source.Add("axis", row.axis);
        // Kept from before the call, to show that the text is changed where the key list holds it.
        const char* handedOut = source.Value("axis");
        vekQEntityRef record{};
        EXPECT_EQ(Take(record, source), 0);
        EXPECT_STREQ(source.Value("axis"), row.afterwards);
        EXPECT_EQ(source.Value("axis"), handedOut);  // the very text, not a copy
        const auto& request = OnlyProjector();
        EXPECT_EQ(request.direction.x, row.vector.x);
        EXPECT_EQ(request.direction.y, row.vector.y);
        EXPECT_EQ(request.direction.z, row.vector.z);
        // The record is local to the loop, so the fixture cannot release it later.
        Release(record);
    }
}

// The fixture's keys hold a class name and an origin but no axis.
TEST_F(Omni2EntityTest, MissingAxisKeyKeepsTheDefaultVector) {
    Take(entity, keys);
    EXPECT_EQ(OnlyProjector().direction.y, 1.0f);
}

// Only the exact value 2 selects the other kind; zero, negative and larger styles all fall to
// PROJECTION_TYPE_2.
TEST_F(Omni2EntityTest, StyleTwoAloneAsksForProjectionKindThree) {
    for (int32_t style : {2, 0, 1, 3, -1}) {
        SCOPED_TRACE(style);
        nyWorld::Reset();
        light->style = style;
        vekQEntityRef record{};
        Take(record, keys);
        EXPECT_EQ(OnlyProjector().kind, style == 2 ? PROJECTION_TYPE_3 : PROJECTION_TYPE_2);
        Release(record);
    }
}

// The word is assigned, not merged. The starting value 0x12345678 already contains the bit 0x200,
// so a render of 1 or -5 shows that the bit is taken away as well as the others.
TEST_F(Omni2EntityTest, RenderDecidesTheFlagsWordWhateverItHeld) {
    for (int32_t render : {0, 1, -5}) {
        SCOPED_TRACE(render);
        light->render = render;
        vekQEntityRef record{};
        record.flags = 0x12345678u;
        Take(record, keys);
        EXPECT_EQ(record.flags, render == 0 ? 0x200u : 0u);
        Release(record);
    }
}

// One color other than zero is enough, and then both are passed on, a zero one included. The whole
// word is tested: 0x01000000 has only its top byte set and still brings a light.
TEST_F(Omni2EntityTest, EitherLightColorAsksForTheOmniLightWithBoth) {
    struct Row {
        uint32_t diffuse, ambient;
    } rows[] = {{0, 0}, {0xFF102030u, 0}, {0, 0x01000000u}, {1, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.diffuse);
        nyWorld::Reset();
        // Without this the light of an earlier row would be counted again.
        nyJournal::Clear();
        light->diffuse = row.diffuse;
        light->ambient = row.ambient;
        light->radius = 512.0f;
        vekQEntityRef record{};
        Take(record, keys);
        auto lights = CallsOf("vekQWorld_CreateOmniLight");
        if (row.diffuse == 0 && row.ambient == 0) {
            EXPECT_TRUE(lights.empty());
        } else {
            ASSERT_EQ(lights.size(), 1u);
            EXPECT_EQ(lights[0].args,
                      (std::vector<std::string>{
                          Ptr(&record.position), "512", nyJournal::ArgHex(row.diffuse),
                          nyJournal::ArgHex(row.ambient), Ptr(light->shaderHandle), "0"}));
            // The light is the last step, after the projector.
            EXPECT_EQ(Calls().back(), "vekQWorld_CreateOmniLight");
        }
        Release(record);
    }
}

// A refused request is still recorded, with a null projector. The plug-in must not touch that
// null, must go on to the light and must not report failure.
TEST_F(Omni2EntityTest, RefusedProjectorStillAnswersZeroAndTheLightStepRuns) {
    nyWorld::RefuseProjectors(true);
    light->ambient = 0xFF000000u;
    EXPECT_EQ(Take(entity, keys), 0);
    EXPECT_EQ(OnlyProjector().projector, nullptr);
    EXPECT_EQ(nyWorld::Lights().size(), 1u);
}

// The reference is taken before the handle is used; otherwise the first entity would pass a null
// shader to the projector.
TEST_F(Omni2EntityTest, FirstEntityCreatesTheShaderBeforeEveryOtherEngineCall) {
    light->Create();
    Take(entity, keys);
    std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "vekMemLeak_Alloc");  // the instance's block
    EXPECT_EQ(calls[1], "vekQShader_CreateShader");
    EXPECT_EQ(CallsOf("vekQWorld_AllocateProj")[0].args[1], Ptr(light->shaderHandle));
    EXPECT_NE(light->shaderHandle, nullptr);
}

// Eight events are sent, and the two draws alone reach the engine.
TEST_F(Omni2EntityTest, DrawEventRendersTheBrushModelAndOtherCodesDoNothing) {
    Take(entity, keys);
    nyJournal::Clear();
    EXPECT_EQ(Event(entity, VEK_EVENT_DRAW), 0);
    EXPECT_EQ(Event(entity, VEK_EVENT_DRAW), 0);
    for (int32_t code : {0, 1, 3, 5, -1, 1000}) EXPECT_EQ(Event(entity, code), 0) << code;
    auto draws = CallsOf("vekQWorld_RenderBrushModel");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args, (std::vector<std::string>{"3"}));
    EXPECT_EQ(nyJournal::Entries().size(), 2u);
}

// The missing instance is noticed before the code is looked at, and a null record is accepted too.
TEST_F(Omni2EntityTest, EntityWithoutInstanceAnswersZeroToEveryCode) {
    vekQEntityRef record{};
    for (int32_t code : {0, 1, 2, 3, 4, 5}) {
        EXPECT_EQ(Omni2EntityCallback(&record, 0, code, 0, 0), 0) << code;
    }
    EXPECT_EQ(Omni2EntityCallback(nullptr, 0, 4, 0, 0), 0);
    EXPECT_TRUE(nyJournal::Entries().empty());
}

TEST_F(Omni2EntityTest, ReleaseOfTheOnlyReferenceDestroysTheShaderAndClearsTheEntity) {
    Take(entity, keys);
    // Saved now because the release sets the field to null.
    void* instance = entity.instance;
    nyJournal::Clear();
    EXPECT_EQ(Event(entity, VEK_EVENT_RELEASE), 0);
    // The reference is dropped through the instance's owner first, and only then is the instance
    // freed.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"vekQShader_DestroyShader", "vekMemLeak_Free"}));
    EXPECT_EQ(CallsOf("vekMemLeak_Free")[0].args[0], Ptr(instance));
    EXPECT_EQ(entity.instance, nullptr);
    EXPECT_EQ(light->GetRefCount(), 0);

    // A second release or a draw of the released entity finds nothing.
    nyJournal::Clear();
    EXPECT_EQ(Event(entity, VEK_EVENT_RELEASE), 0);
    EXPECT_EQ(Event(entity, VEK_EVENT_DRAW), 0);
    EXPECT_TRUE(nyJournal::Entries().empty());
    EXPECT_EQ(nyShader::BadDestroys(), 0u);
}

// The count goes 1, 2, 1, 0: the entity's release leaves the reference taken here, and the last
// Release destroys the shader.
TEST_F(Omni2EntityTest, ShaderStaysWhileAnotherReferenceIsHeld) {
    light->AddRef();
    Take(entity, keys);
    Release(entity);
    EXPECT_EQ(nyShader::DestroyedCount(), 0u);
    EXPECT_TRUE(nyShader::IsLive(light->shaderHandle));
    light->Release();
    EXPECT_EQ(nyShader::LiveCount(), 0u);
}

// Flags and event routine are set before the allocation, so they hold new values even on failure:
// 0xFFFFFFFF becomes 0x200. The reference is taken only after it, so the count stays 0 and nothing
// needs undoing.
TEST_F(Omni2EntityTest, InstanceWithoutABlockTouchesNoKeyAndNoShader) {
    vekPlatformFaults::FailBlockAllocation(1);
    entity.flags = 0xFFFFFFFFu;
    EXPECT_EQ(Take(entity, keys), VEK_E_FAIL);
    EXPECT_EQ(entity.instance, nullptr);
    EXPECT_EQ(entity.eventRoutine, &Omni2EntityCallback);
    EXPECT_EQ(entity.flags, 0x200u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"vekMemLeak_AllocFailed"}));
    EXPECT_EQ(CallsOf("vekMemLeak_AllocFailed")[0].args[0], std::to_string(sizeof(Omni2Instance)));
    EXPECT_EQ(light->GetRefCount(), 0);
    EXPECT_EQ(Event(entity, VEK_EVENT_DRAW), 0);
    EXPECT_EQ(Event(entity, VEK_EVENT_RELEASE), 0);
    // The one entry is the failed allocation; neither event added another.
    EXPECT_EQ(nyJournal::Entries().size(), 1u);
}

// The radius is passed on when the entity is taken. Drawing does not ask for a new projector, so
// the recorded 300 stays.
TEST_F(Omni2EntityTest, LaterParameterChangesDoNotReachTakenEntities) {
    Take(entity, keys);
    light->radius = 1.0f;
    Event(entity, VEK_EVENT_DRAW);
    EXPECT_EQ(OnlyProjector().radius, 300.0f);
    EXPECT_EQ(nyWorld::ProjectorCount(), 1u);
}

}  // namespace
