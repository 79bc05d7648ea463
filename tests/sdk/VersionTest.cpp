// vekVersion.h: the numbers come from the project's version, and
// VEK_SDK_VERSION_AT_LEAST orders versions by major, then minor, then patch.
#include <gtest/gtest.h>

#include <string>

#include "vekVersion.h"

// The test works in #if, as a plug-in uses it.
#if !VEK_SDK_VERSION_AT_LEAST(VEK_SDK_VERSION_MAJOR, VEK_SDK_VERSION_MINOR, VEK_SDK_VERSION_PATCH)
#error "VEK_SDK_VERSION_AT_LEAST is false for the SDK's own version"
#endif
static_assert(vekSdkVersionAtLeast(VEK_SDK_VERSION_MAJOR, 0, 0), "a constant expression");

namespace {

constexpr int kMajor = VEK_SDK_VERSION_MAJOR;
constexpr int kMinor = VEK_SDK_VERSION_MINOR;
constexpr int kPatch = VEK_SDK_VERSION_PATCH;

TEST(SdkVersion, IsTheProjectsVersion) {
    // VEK_TEST_PROJECT_VERSION is project(VERSION) as CMake read it.
    EXPECT_STREQ(VEK_SDK_VERSION_STRING, VEK_TEST_PROJECT_VERSION);
    const std::string numbers = std::to_string(kMajor) + "." + std::to_string(kMinor);
    EXPECT_EQ(std::string(VEK_SDK_VERSION_STRING).compare(0, numbers.size(), numbers), 0);
}

TEST(SdkVersion, AtLeastComparesMajorThenMinorThenPatch) {
    const struct Row {
        const char* what;
        int major, minor, patch;
        bool atLeast;
    } rows[] = {
        {"this version", kMajor, kMinor, kPatch, true},
        {"this major", kMajor, 0, 0, true},
        {"an older major with larger minor and patch", kMajor - 1, 999, 999, true},
        {"the next patch", kMajor, kMinor, kPatch + 1, false},
        {"the next minor, patch 0", kMajor, kMinor + 1, 0, false},
        {"the next major", kMajor + 1, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(VEK_SDK_VERSION_AT_LEAST(row.major, row.minor, row.patch) != 0, row.atLeast);
        EXPECT_EQ(vekSdkVersionAtLeast(row.major, row.minor, row.patch), row.atLeast);
    }
}

}  // namespace
