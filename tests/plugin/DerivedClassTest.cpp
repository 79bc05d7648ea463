// A module of its own derives a class from the plug-in's SDK classes with
// RTTI: it links against the plug-in binary alone and its casts work.
#include <gtest/gtest.h>

#include "DynamicLibrary.h"
#include "StandInFixture.h"

namespace {

class DerivedClassTest : public StandInTest {};

TEST_F(DerivedClassTest, ClassInAnotherModuleDerivesWithTypeInformation) {
    void* module = DynamicLibrary::Open(DERIVED_CLASS_MODULE_PATH);
    ASSERT_NE(module, nullptr) << DynamicLibrary::LastError();
    using Check = int (*)();
    auto check = reinterpret_cast<Check>(DynamicLibrary::Find(module, "CheckDerivedClassTypes"));
    ASSERT_NE(check, nullptr) << DynamicLibrary::LastError();
    EXPECT_EQ(check(), 0);
    EXPECT_TRUE(nyMemLeak::Clean()) << nyMemLeak::Report();
    DynamicLibrary::Close(module);
}

}  // namespace
