// The light class's whole life, run again and again with the 1st, 2nd, ...
// n-th allocation refused, until a run asks for fewer: every run reports
// its failure once (or, for a parameter record, not at all), leaves
// nothing behind, and the class keeps working or is cleanly absent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "StandInFixture.h"
#include "platform/vekPlatformFaults.h"
#include "TempDir.h"
#include "cusOmni2.h"
#include "ny/nyStandIns.h"

namespace {

constexpr int kEntities = 3;

struct Binding {
    const char* name;
    void* field;
};

// The eight parameters and the fields of light they must be bound to.
std::vector<Binding> BindingsOf(vekOmni2Class* light) {
    return {{"shader", light->shaderName}, {"radius", &light->radius},
            {"height", &light->height},    {"color", &light->color},
            {"diffuse", &light->diffuse},  {"ambient", &light->ambient},
            {"render", &light->render},    {"style", &light->style}};
}

int NonNullEntries(const vekModuleClass* module) {
    int count = 0;
    for (int32_t i = 0; i < module->paramCount; ++i) count += module->params[i] != nullptr;
    return count;
}

// Every record present is bound to the object's own field; answers how many
// of the eight are there.
int CheckBindings(vekOmni2Class* light) {
    int present = 0;
    for (const Binding& binding : BindingsOf(light)) {
        vekParam* param = light->GetParam(Text(binding.name));
        if (param == nullptr) continue;
        ++present;
        EXPECT_EQ(param->value, binding.field) << binding.name;
    }
    EXPECT_EQ(present, NonNullEntries(light));  // a null entry is no parameter
    return present;
}

struct Life {
    bool made = false;  // the factory answered
    int present = 0;    // the light's parameters
    int entities = 0;   // entities that got an instance
    bool copied = false;
    int copyPresent = -1;      // the copy's parameters once made
    int assignedPresent = -1;  // and once the light was assigned to it
};

class AllocationSweepTest : public StandInTest {
protected:
    // One life as a host lives it, checking on the way what must hold
    // whatever allocation was refused.
    Life Live() {
        Life life;
        vekOmni2Class* light = CreateObjClass();
        if (light == nullptr) {
            EXPECT_EQ(nyMemLeak::LiveCount(), 0u);
            EXPECT_EQ(nyShader::CreatedCount(), 0u);
            return life;
        }
        life.made = true;
        const std::string file = dir.Path("omni2.txt");
        light->Setup(Text("omni2"), Text(file), Text("lamp1"), nullptr);
        life.present = CheckBindings(light);
        if (vekParam* shader = light->GetParam(Text("shader")))
            std::strcpy(static_cast<char*>(shader->value), "spot");
        if (vekParam* diffuse = light->GetParam(Text("diffuse")))
            *static_cast<uint32_t*>(diffuse->value) = 0xFF808080u;
        EXPECT_EQ(light->Create(), 0);
        light->AddRef();  // the host's own reference

        vekQEntityRef entities[kEntities] = {};
        nyWorld::EntityKeys keys[kEntities];
        for (int i = 0; i < kEntities; ++i) {
            entities[i].brushModel = i + 1;
            keys[i].Add("origin", std::to_string(i * 16) + " 0 0");
            keys[i].Add("axis", "x");
            const long result = light->CreateCustomStatic(&entities[i], &keys[i]);
            // Without an instance the entity still gets the routine, which
            // then finds nothing to do.
            EXPECT_EQ(entities[i].eventRoutine, &Omni2EntityCallback);
            EXPECT_EQ(result == 0, entities[i].instance != nullptr);
            life.entities += result == 0;
        }
        EXPECT_EQ(light->GetRefCount(), 1 + life.entities);
        for (int frame = 0; frame < 2; ++frame)
            for (auto& entity : entities) entity.eventRoutine(&entity, 0, VEK_EVENT_DRAW, 0, 0);
        EXPECT_EQ(nyWorld::BrushDrawCount(), 2u * life.entities);
        EXPECT_EQ(nyWorld::ProjectorCount(), static_cast<std::size_t>(life.entities));

        // A missing record is skipped by the console listing and the file.
        nyConsole::ClearCaptured();
        light->PrintParams();
        EXPECT_TRUE(light->Save(Text(file)));
        const std::string saved = TempDir::Read(file);
        for (const Binding& binding : BindingsOf(light)) {
            const bool present = light->GetParam(Text(binding.name)) != nullptr;
            const std::string name = binding.name;
            EXPECT_EQ(saved.find("\n" + name + " = ") != std::string::npos, present) << name;
            EXPECT_EQ(nyConsole::Captured().find(": " + name + " = ") != std::string::npos, present)
                << name;
        }

        if (vekOmni2Class* copy = VEK_NEW vekOmni2Class(*light)) {
            life.copied = true;
            life.copyPresent = CheckBindings(copy);
            *copy = *light;
            life.assignedPresent = CheckBindings(copy);
            delete copy;  // the shader is the count's, which the copy only inherited
        }

        for (int twice = 0; twice < 2; ++twice)
            for (auto& entity : entities) entity.eventRoutine(&entity, 0, VEK_EVENT_RELEASE, 0, 0);
        EXPECT_EQ(light->GetRefCount(), 1);
        light->Release();
        delete light;
        return life;
    }

    void Restart() {
        nyStandIns::Reset();
        vekPlatformFaults::Reset();
    }

    TempDir dir;
};

TEST_F(AllocationSweepTest, EachRefusedBlockIsReportedOnceAndLeavesNothing) {
    Restart();
    const Life whole = Live();
    const uint32_t blocks = vekPlatformFaults::BlockAllocationCount();
    ASSERT_TRUE(whole.made && whole.copied);
    ASSERT_EQ(whole.present, 8);
    ASSERT_EQ(whole.entities, kEntities);

    uint32_t nth = 1;
    for (;; ++nth) {
        SCOPED_TRACE("block allocation " + std::to_string(nth) + " refused");
        Restart();
        vekPlatformFaults::FailBlockAllocation(nth);
        const Life life = Live();
        const bool refused = vekPlatformFaults::BlockAllocationCount() >= nth;
        ExpectEngineClean();
        EXPECT_EQ(nyMemLeak::Failures().size(), refused ? 1u : 0u)
            << vekDriver::JudgeEngine().leaks.report;
        if (!refused) break;
        // Each refusal costs exactly one thing: the class, one parameter
        // (the table takes the first record with it), one entity, the
        // copy, or the copy's table before or after the assignment.
        if (!life.made) continue;
        const int lost = (8 - life.present) + (kEntities - life.entities) + !life.copied +
                         (life.copyPresent == 0) + (life.assignedPresent == 0);
        EXPECT_EQ(lost, 1) << "present " << life.present << ", entities " << life.entities
                           << ", copy " << life.copyPresent << ", assigned "
                           << life.assignedPresent;
        ASSERT_LT(nth, 100u);
    }
    EXPECT_EQ(nth, blocks + 1);
}

TEST_F(AllocationSweepTest, EachRefusedRecordLeavesANullEntryTheOthersWorkAround) {
    Restart();
    Live();
    const uint32_t records = vekPlatformFaults::HeapAllocationCount();
    ASSERT_GT(records, 8u);  // the light's eight, and the copy's

    uint32_t nth = 1;
    for (;; ++nth) {
        SCOPED_TRACE("heap allocation " + std::to_string(nth) + " refused");
        Restart();
        vekPlatformFaults::FailHeapAllocation(nth);
        const Life life = Live();
        const bool refused = vekPlatformFaults::HeapAllocationCount() >= nth;
        ExpectEngineClean();
        // Records come from the ordinary heap, which the tracker never sees.
        EXPECT_TRUE(nyMemLeak::Failures().empty());
        if (!refused) break;
        ASSERT_TRUE(life.made);
        EXPECT_EQ(life.entities, kEntities);
        // A record missing from the light is missing from its copies too;
        // otherwise exactly one of the copies' records is.
        ASSERT_TRUE(life.copied);
        if (life.present == 7) {
            EXPECT_EQ(life.copyPresent, 7);
            EXPECT_EQ(life.assignedPresent, 7);
        } else {
            EXPECT_EQ(life.present, 8);
            EXPECT_EQ((8 - life.copyPresent) + (8 - life.assignedPresent), 1);
        }
        ASSERT_LT(nth, 100u);
    }
    EXPECT_EQ(nth, records + 1);
}

TEST_F(AllocationSweepTest, RefusedRecordStaysInTheTableAsANullEntry) {
    vekPlatformFaults::FailHeapAllocation(2);  // "radius"
    vekOmni2Class* light = CreateObjClass();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->paramCount, 8);
    EXPECT_EQ(light->GetParam(1), nullptr);
    EXPECT_EQ(light->GetParam(Text("radius")), nullptr);
    EXPECT_EQ(light->Create(), 0);
    EXPECT_EQ(light->GetParam(7), nullptr);  // sorted last
    EXPECT_STREQ(light->GetParam(0)->name, "ambient");
    delete light;
    ExpectEngineClean();
}

}  // namespace
