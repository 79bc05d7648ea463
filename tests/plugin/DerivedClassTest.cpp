// A module of its own derives a class from the plug-in's SDK classes with
// RTTI: it links against the plug-in binary alone and its casts work.
#include <gtest/gtest.h>

#include <string>

#include "StandInFixture.h"
#include "platform/HostPlatform.h"

namespace {

class DerivedClassTest : public StandInTest {};

TEST_F(DerivedClassTest, ClassInAnotherModuleDerivesWithTypeInformation) {
    std::string error;
    void* module = vekHostPlatform::OpenLibrary(DERIVED_CLASS_MODULE_PATH, &error);
    ASSERT_NE(module, nullptr) << error;
    using Check = int (*)();
    auto check =
        reinterpret_cast<Check>(vekHostPlatform::FindSymbol(module, "CheckDerivedClassTypes"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check(), 0);
    ExpectEngineClean();
    vekHostPlatform::CloseLibrary(module);
}

}  // namespace
