// "model" and "origin" values as editors write them, and the near misses.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "mapfile/MapKeyValues.h"

namespace {

using vekHost::ParseBrushModel;
using vekHost::ParseOrigin;

TEST(HostMapKeyValues, BrushModel) {
    struct Case {
        const char* text;
        bool ok;
        int32_t model;
    };
    const Case cases[] = {
        {"*0", true, 0},
        {"*3", true, 3},
        {"*007", true, 7},
        {"*2147483647", true, 2147483647},
        {"*2147483648", false, 0},
        {"*-1", false, 0},
        {"*+1", false, 0},
        {"*", false, 0},
        {"", false, 0},
        {"3", false, 0},
        {"* 3", false, 0},
        {"*3 ", false, 0},
        {"*3x", false, 0},
        {"models/lamp.ase", false, 0},
    };
    for (const Case& c : cases) {
        int32_t model = -99;
        EXPECT_EQ(ParseBrushModel(c.text, &model), c.ok) << c.text;
        EXPECT_EQ(model, c.ok ? c.model : -99) << c.text;
    }
}

TEST(HostMapKeyValues, Origin) {
    struct Case {
        const char* text;
        bool ok;
        float x, y, z;
    };
    const Case cases[] = {
        {"64 -32 128", true, 64, -32, 128},
        {"0.5 -0.25 1e2", true, 0.5f, -0.25f, 100},
        {"1\t2   3", true, 1, 2, 3},
        {" 1 2 3 ", true, 1, 2, 3},
        // Subnormal floats are finite numbers like any other; only a text
        // no float holds, not even as a subnormal, is out of range.
        {"1e-40 -1.4e-45 1.1754942e-38", true, 1e-40f, -1.4e-45f, 1.1754942e-38f},
        {"1e-46 0 0", false, 0, 0, 0},
        {"1 2", false, 0, 0, 0},
        {"1 2 3 4", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"1,5 2 3", false, 0, 0, 0},
        {"1 2 3x", false, 0, 0, 0},
        {"nan 0 0", false, 0, 0, 0},
        {"0 inf 0", false, 0, 0, 0},
        {"0 0 1e39", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        float out[3] = {-7, -7, -7};
        EXPECT_EQ(ParseOrigin(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out[0], c.x) << c.text;
            EXPECT_EQ(out[1], c.y) << c.text;
            EXPECT_EQ(out[2], c.z) << c.text;
        } else {
            // A refused origin must not leave a half-moved point behind.
            EXPECT_EQ(out[0], -7) << c.text;
            EXPECT_EQ(out[1], -7) << c.text;
            EXPECT_EQ(out[2], -7) << c.text;
        }
    }
}

}  // namespace
