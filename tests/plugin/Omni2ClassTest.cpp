// vekOmni2Class: parameters, defaults, the shader's reference count, copies
// and the autosave file.
#include <gtest/gtest.h>

#include <limits>

#include "Omni2Fixture.h"
#include "platform/vekPlatformFaults.h"
#include "TempDir.h"

namespace {

// Exercises the light class object by itself, without entities: parameter table, defaults, shader
// reference count, copying and saving. Each test starts with an object fresh from the factory and
// an empty journal, so the recorded calls are those the test caused. Tests write the public fields
// directly, run a method, then compare fields, journal and shader counts. Create comes before any
// check that needs sorted records or completed defaults, since the factory does neither. The
// fixture deletes whatever light points to at the end, so a test that deletes or replaces the
// object must leave there a live object or null.
class Omni2ClassTest : public Omni2Test {};

// Create has not run, so the records still stand in the order they were added; the sorted order is
// checked in the Create test.
TEST_F(Omni2ClassTest, FactoryMakesTheClassWithEightParametersInOrder) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"shader", "radius", "height", "color", "diffuse",
                                                 "ambient", "render", "style"}));
    struct Row {
        const char* name;
        int32_t type;
        void* value;
    } rows[] = {
        {"shader", PARAM_STRING, light->shaderName}, {"radius", PARAM_FLOAT, &light->radius},
        {"height", PARAM_FLOAT, &light->height},     {"color", PARAM_COLOR, &light->color},
        {"diffuse", PARAM_COLOR, &light->diffuse},   {"ambient", PARAM_COLOR, &light->ambient},
        {"render", PARAM_INT, &light->render},       {"style", PARAM_INT, &light->style},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vekParam* param = light->GetParam(Text(row.name));
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->type, row.type);
        // Each record points straight at the field inside the object, so a write through the
        // record changes the light. The shader record points at the start of the text array.
        EXPECT_EQ(param->value, row.value);
        EXPECT_EQ(param->extra, -1);
    }
    EXPECT_STREQ(light->GetParam(0)->name, "shader");
    EXPECT_STREQ(light->GetParam(7)->name, "style");
    // Indices run from 0 to 7; the first one past the table answers null.
    EXPECT_EQ(light->GetParam(8), nullptr);
    EXPECT_EQ(light->GetRefCount(), 0);

    EXPECT_STREQ(light->shaderName, "");
    EXPECT_EQ(light->radius, 300.0f);
    // A negative height marks it as not given: Create replaces it with the radius.
    EXPECT_EQ(light->height, -1.0f);
    EXPECT_EQ(light->diffuse, 0u);
    EXPECT_EQ(light->ambient, 0u);
    EXPECT_EQ(light->color, 0xFFFFFFFFu);
    EXPECT_EQ(light->render, 0);
    EXPECT_EQ(light->style, 1);
    EXPECT_EQ(light->shaderHandle, nullptr);
    // Zero fill: nothing set up yet.
    EXPECT_STREQ(light->GetName(), "");
    EXPECT_STREQ(light->GetModule(), "");
    EXPECT_STREQ(light->file, "");
    EXPECT_EQ(light->GetNext(), nullptr);
    EXPECT_EQ(light->dataSize, 0u);
}

TEST_F(Omni2ClassTest, FactoryBlockIsTaggedWithThePluginSource) {
    // The fixture cleared the journal after its own factory call, so the factory has to run again
    // to be seen. The old object goes first, before the reset, which keeps its frees out of the
    // new record.
    delete light;
    nyMemLeak::Reset();
    nyJournal::Clear();
    light = CreateObjClass();
    auto allocs = CallsOf("vekMemLeak_Alloc");
    ASSERT_EQ(allocs.size(), 2u);  // the object, then its parameter table
    EXPECT_EQ(allocs[0].args[0], Ptr(light));
    EXPECT_NE(allocs[0].args[1].find("cusOmni2"), std::string::npos) << allocs[0].args[1];
}

TEST_F(Omni2ClassTest, FactoryWithoutABlockReturnsNullAndMakesNothing) {
    // Makes the next block allocation fail. The unchanged heap count then shows that no parameter
    // record was made for an object that never came to be. The fixture's light is untouched and is
    // still deleted at the end.
    vekPlatformFaults::FailBlockAllocation(1);
    uint32_t heapBefore = vekPlatformFaults::HeapAllocationCount();
    EXPECT_EQ(CreateObjClass(), nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"vekMemLeak_AllocFailed"}));
    EXPECT_EQ(vekPlatformFaults::HeapAllocationCount(), heapBefore);
}

// Sorting is by name and depends on flags, while the defaults are completed either way: an empty
// shader name becomes white and the height of -1 becomes the radius, 300.
TEST_F(Omni2ClassTest, CreateSortsWhenTheFlagIsSetAndCompletesDefaults) {
    EXPECT_EQ(light->Create(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"ambient", "color", "diffuse", "height", "radius",
                                                 "render", "shader", "style"}));
    EXPECT_STREQ(light->shaderName, "white");
    EXPECT_EQ(light->height, 300.0f);

    delete light;
    light = CreateObjClass();
    // With the flags cleared the table keeps its first order, so shader stays at index 0. The name
    // fire is not empty, so the default does not replace it.
    light->flags = 0;
    std::strcpy(light->shaderName, "fire");
    EXPECT_EQ(light->Create(), 0);
    EXPECT_EQ(Names()[0], "shader");
    EXPECT_STREQ(light->shaderName, "fire");
}

// Only a height that compares below zero is replaced. Neither -0.0 nor NaN is less than zero, so
// both stay as they are, and -2 takes the radius even when that is itself negative, here -5. A
// test written as "not at least zero" would wrongly replace NaN.
TEST_F(Omni2ClassTest, NegativeHeightTakesTheRadiusByOrderedComparison) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float height, radius, expected;
    } rows[] = {{-1.0f, 300.0f, 300.0f}, {0.0f, 300.0f, 0.0f}, {-0.0f, 300.0f, -0.0f},
                {50.0f, 300.0f, 50.0f},  {nan, 300.0f, nan},   {-2.0f, -5.0f, -5.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.height);
        // Create leaves its result in height, so each row has to set both fields again.
        light->height = row.height;
        light->radius = row.radius;
        light->Create();
        // NaN is unequal even to itself, so this row cannot go through EXPECT_EQ.
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(light->height));
        } else {
            EXPECT_EQ(light->height, row.expected);
            // -0.0 equals 0.0 in a comparison; only the sign bit tells whether the field was left
            // alone.
            EXPECT_EQ(std::signbit(light->height), std::signbit(row.expected));
        }
    }
}

// The count goes 0, 1, 2, 1, 0. The engine is called at the step from 0 to 1 and at the step from
// 1 to 0, and at neither step between.
TEST_F(Omni2ClassTest, FirstReferenceCreatesTheShaderAndTheLastDestroysIt) {
    light->Create();
    light->AddRef();
    light->AddRef();
    ASSERT_EQ(CallsOf("vekQShader_CreateShader").size(), 1u);
    EXPECT_EQ(CallsOf("vekQShader_CreateShader")[0].args,
              (std::vector<std::string>{"white", "0", "0", Ptr(&light->shaderHandle), "0"}));
    EXPECT_TRUE(nyShader::IsLive(light->shaderHandle));
    EXPECT_EQ(nyConsole::Captured(), "");  // no "Creating object" line for the light

    light->Release();
    EXPECT_EQ(nyShader::DestroyedCount(), 0u);
    light->Release();
    ASSERT_EQ(CallsOf("vekQShader_DestroyShader").size(), 1u);
    // Both engine calls get the address of the handle field, not the handle, so the field must
    // stay at that address while the shader is held.
    EXPECT_EQ(CallsOf("vekQShader_DestroyShader")[0].args,
              (std::vector<std::string>{Ptr(&light->shaderHandle)}));
    EXPECT_EQ(nyShader::LiveCount(), 0u);
    EXPECT_EQ(nyShader::BadDestroys(), 0u);
}

// The count is not held at zero: it goes to -1 and back to 0. Neither step is a first or last
// reference, so no shader call is made.
TEST_F(Omni2ClassTest, ReleaseAtZeroGoesNegativeAndCallsNothing) {
    light->Release();
    EXPECT_EQ(light->GetRefCount(), -1);
    light->AddRef();
    EXPECT_EQ(light->GetRefCount(), 0);
    EXPECT_TRUE(nyJournal::Entries().empty());
}

// The name is read when the count leaves zero. A change while the shader is held shows only after
// the last release and a new first reference.
TEST_F(Omni2ClassTest, ShaderTakesTheNameHeldAtTheFirstReference) {
    std::strcpy(light->shaderName, "first");
    light->AddRef();
    std::strcpy(light->shaderName, "second");
    light->Release();
    light->AddRef();
    light->Release();
    ASSERT_EQ(nyShader::Creations().size(), 2u);
    EXPECT_EQ(nyShader::Creations()[0].name, "first");
    EXPECT_EQ(nyShader::Creations()[1].name, "second");
}

TEST_F(Omni2ClassTest, DeletingAHeldClassDestroysNoShader) {
    light->AddRef();
    delete light;
    // Null makes the fixture's own delete do nothing.
    light = nullptr;
    EXPECT_EQ(nyShader::DestroyedCount(), 0u);
    EXPECT_EQ(nyShader::LiveCount(), 1u);
    // The shader is left live on purpose; the memory is all given back.
    EXPECT_TRUE(vekDriver::JudgeEngine().leaks.clean);
    judgesEngineAtEnd = false;
}

// The records hold pointers into their object, so copying them as they stand would leave the
// copy's table writing to the original. Copy and assignment must each bind the records to the
// fields of the target.
TEST_F(Omni2ClassTest, CopyHasItsOwnRecordsBoundToItsOwnFields) {
    light->Setup(Text("omni2"), Text("omni2.txt"), Text("lamp1"), nullptr);
    light->Create();
    light->AddRef();
    light->radius = 128.0f;
    light->diffuse = 0x11223344u;
    light->style = 2;
    // Drops the shader creation caused by AddRef, so that the check below sees the copy alone.
    nyJournal::Clear();

    vekOmni2Class* copy = VEK_NEW vekOmni2Class(*light);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(CallsOf("vekQShader_CreateShader").empty());  // no engine call
    // Count and handle are carried over as plain values; copying takes no reference of its own.
    EXPECT_EQ(copy->refCount, light->refCount);
    EXPECT_EQ(copy->flags, light->flags);
    EXPECT_EQ(copy->shaderHandle, light->shaderHandle);
    EXPECT_STREQ(copy->shaderName, "white");
    EXPECT_EQ(copy->radius, 128.0f);
    EXPECT_EQ(copy->height, 300.0f);
    EXPECT_EQ(copy->diffuse, 0x11223344u);
    EXPECT_EQ(copy->style, 2);
    EXPECT_STREQ(copy->GetModule(), "lamp1");
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        vekParam* mine = copy->GetParam(i);
        EXPECT_NE(mine, light->GetParam(i));
        EXPECT_STREQ(mine->name, light->GetParam(i)->name);
        // The value must lie within the bytes of the copy, from its address up to the one just
        // past its end.
        const char* value = static_cast<const char*>(mine->value);
        EXPECT_GE(value, reinterpret_cast<const char*>(copy));
        EXPECT_LT(value, reinterpret_cast<const char*>(copy + 1));
    }
    copy->radius = 1.0f;
    EXPECT_EQ(light->radius, 128.0f);

    vekOmni2Class* assigned = CreateObjClass();
    *assigned = *light;
    // Records are looked up by name because the source table is sorted and the target came
    // unsorted from the factory.
    EXPECT_EQ(assigned->GetParam(Text("radius"))->value, &assigned->radius);
    EXPECT_EQ(assigned->GetParam(Text("shader"))->value, assigned->shaderName);
    EXPECT_EQ(assigned->style, 2);
    EXPECT_EQ(assigned->shaderHandle, light->shaderHandle);

    // One shader, one holder: only the original releases it.
    copy->refCount = 0;
    assigned->refCount = 0;
    delete copy;
    delete assigned;
    light->Release();
    EXPECT_EQ(nyShader::BadDestroys(), 0u);
}

// Saving follows the current table, so Create changes both the order of the lines and two of the
// values.
TEST_F(Omni2ClassTest, AutosaveBeforeAndAfterCreate) {
    TempDir dir;
    light->SetModule(Text("lamp1"));
    const std::string before = dir.Path("before.txt");
    ASSERT_EQ(light->Save(Text(before)), 1);
    // An empty text is written as a comment line, so shader has no active line before Create fills
    // it in.
    EXPECT_EQ(TempDir::Read(before), "// *** Module autosave ***\n"
                                     "module = lamp1\n"
                                     "//shader = \n"
                                     "radius = 300.00000\n"
                                     "height = -1.00000\n"
                                     "color = 255 255 255 255\n"
                                     "diffuse = 0 0 0 0\n"
                                     "ambient = 0 0 0 0\n"
                                     "render = 0\n"
                                     "style = 1");

    light->Create();
    const std::string after = dir.Path("after.txt");
    ASSERT_EQ(light->Save(Text(after)), 1);
    EXPECT_EQ(TempDir::Read(after), "// *** Module autosave ***\n"
                                    "module = lamp1\n"
                                    "ambient = 0 0 0 0\n"
                                    "color = 255 255 255 255\n"
                                    "diffuse = 0 0 0 0\n"
                                    "height = 300.00000\n"
                                    "radius = 300.00000\n"
                                    "render = 0\n"
                                    "shader = white\n"
                                    "style = 1");
}

// The printed numbers start at 1 while GetParam counts from 0. Each entry begins with its line
// break, so the output does not end with one.
TEST_F(Omni2ClassTest, PrintParamsListsTheSortedTable) {
    light->Create();
    light->PrintParams();
    EXPECT_EQ(nyConsole::Captured(),
              "\n 1: ambient = 0 0 0 0\n 2: color = 255 255 255 255\n 3: diffuse = 0 0 0 0"
              "\n 4: height = 300.00000\n 5: radius = 300.00000\n 6: render = 0"
              "\n 7: shader = white\n 8: style = 1");
}

// Identify matches the kind of class, custom, and not the name omni2.
TEST_F(Omni2ClassTest, IdentifiesAsCustomAndKeepsTheBaseDynamicEntry) {
    EXPECT_EQ(light->Identify(Text("custom")), 1);
    EXPECT_EQ(light->Identify(Text("omni2")), 0);
    EXPECT_EQ(light->CreateCustomDynamic(nullptr), VEK_E_FAIL);
}

}  // namespace
