// Which texture names let light through, as each engine generation spells
// them, and the names that must not.
#include <gtest/gtest.h>

#include "mapfile/LightPassingTextures.h"

namespace {

TEST(LightPassingTextures, ToolTexturesFogAndLiquidsButNotWallsOrSky) {
    const struct {
        // An opening brace settles nothing by itself, as "{trigger" passes and "{fence" does not.
        // The "common/" folder settles nothing either, as weapclip passes and caulk does not.
        const char* texture;
        bool passes;
    } cases[] = {
        {"clip", true},
        {"common/weapclip", true},
        {"textures/common/PLAYERCLIP", true},
        {"hint", true},
        {"hintskip", true},
        {"skip", true},
        {"trigger", true},
        {"{trigger", true},
        {"origin", true},
        {"common/areaportal", true},
        {"textures/sfx/fog_timdm1", true},
        {"*water1", true},
        {"e1u1/*slime0", true},
        {"liquids/clear_calm1", true},
        {"lava_s1", true},
        {"base/wall", false},
        {"sky1", false},
        {"common/caulk", false},
        {"{fence", false},
        {"common/nodraw", false},
        {"", false},
        {"a*b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vekHost::TextureLetsLightThrough(c.texture), c.passes) << c.texture;
}

}  // namespace
