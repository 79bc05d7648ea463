// ShaderTest.cpp - the shader library's handles.
#include <set>
#include <string>

#include "EngineFixture.h"
#include "vekEngine.h"

using Shader = EngineTest;

TEST_F(Shader, HandlesAreDistinctAndNamed) {
    std::set<vekShaderHandle> seen;
    // The repeated "glow" shows that equal names do not share a handle: three calls give three
    // creations.
    for (const char* name : {"glow", "glow", "flare"}) {
        vekShaderHandle handle = nullptr;
        ASSERT_EQ(vekQShader_CreateShader(name, 0, DEFAULT_TYPE_0, &handle, 0), 0);
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(seen.insert(handle).second) << "handle given twice";
        EXPECT_EQ(nyShader::NameOf(handle), name);
        EXPECT_TRUE(nyShader::IsLive(handle));
    }
    ASSERT_EQ(nyShader::Creations().size(), 3u);
    EXPECT_EQ(nyShader::Creations()[2].name, "flare");
    EXPECT_EQ(nyShader::CreatedCount(), 3u);
    EXPECT_EQ(nyShader::LiveCount(), 3u);
}

TEST_F(Shader, DestroyOnceThenBad) {
    vekShaderHandle handle = nullptr;
    vekQShader_CreateShader("glow", 0, DEFAULT_TYPE_0, &handle, 0);
    const vekShaderHandle created = handle;

    EXPECT_EQ(vekQShader_DestroyShader(&handle), 0);
    EXPECT_EQ(handle, created);  // the caller's handle is left alone
    EXPECT_FALSE(nyShader::IsLive(created));
    EXPECT_EQ(nyShader::NameOf(created), "glow");  // past handles keep their name

    // Three refusals follow: a handle already destroyed, one that was not issued, and null. They
    // raise only BadDestroys, to 3, while DestroyedCount stays at 1.
    EXPECT_EQ(vekQShader_DestroyShader(&handle), -1);
    vekShaderHandle never = reinterpret_cast<vekShaderHandle>(0x10);
    EXPECT_EQ(vekQShader_DestroyShader(&never), -1);
    EXPECT_EQ(vekQShader_DestroyShader(nullptr), -1);

    EXPECT_EQ(nyShader::DestroyedCount(), 1u);
    EXPECT_EQ(nyShader::BadDestroys(), 3u);
    EXPECT_EQ(nyShader::LiveCount(), 0u);
    EXPECT_EQ(nyShader::NameOf(never), "");
}

TEST_F(Shader, FailedCreationsWriteNothing) {
    // A non-null marker, so that a failed creation that stored null would be noticed too.
    const vekShaderHandle untouched = reinterpret_cast<vekShaderHandle>(0x1);
    vekShaderHandle handle = untouched;

    nyShader::RefuseCreation(true);
    EXPECT_EQ(vekQShader_CreateShader("glow", 0, DEFAULT_TYPE_0, &handle, 0), -1);
    // Lifted again, so that the next two failures come from the null name and the null output
    // pointer alone.
    nyShader::RefuseCreation(false);
    EXPECT_EQ(vekQShader_CreateShader(nullptr, 0, DEFAULT_TYPE_0, &handle, 0), -1);
    EXPECT_EQ(vekQShader_CreateShader("glow", 0, DEFAULT_TYPE_0, nullptr, 0), -1);

    EXPECT_EQ(handle, untouched);
    EXPECT_EQ(nyShader::CreatedCount(), 0u);
    EXPECT_EQ(nyJournal::CallCount("vekQShader_CreateShader"), 3u);
    EXPECT_EQ(nyJournal::Entries().at(2).args.at(3), "null");
}

TEST_F(Shader, ResetForgetsShadersAndNeverReusesTheirHandles) {
    vekShaderHandle before = nullptr;
    vekQShader_CreateShader("glow", 0, DEFAULT_TYPE_0, &before, 0);
    // Left on across the Reset: the creation below succeeds only if Reset lifts the refusal as
    // well.
    nyShader::RefuseCreation(true);
    nyShader::Reset();

    EXPECT_EQ(nyShader::CreatedCount(), 0u);
    EXPECT_FALSE(nyShader::IsLive(before));
    vekShaderHandle after = nullptr;
    ASSERT_EQ(vekQShader_CreateShader("glow", 0, DEFAULT_TYPE_0, &after, 0), 0);
    EXPECT_NE(after, before);
    // A handle kept across the Reset must not destroy the new shader.
    EXPECT_EQ(vekQShader_DestroyShader(&before), -1);
    EXPECT_TRUE(nyShader::IsLive(after));
}
