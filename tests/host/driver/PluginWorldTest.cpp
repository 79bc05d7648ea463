// The world's warnings of keys given twice: the first value is the one
// used, each later pair is named with the first one's place, and however
// many keys an entity holds the search stays linear, past a hundred named
// ones the rest only counted.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/PluginWorld.h"
#include "mapfile/MapParser.h"

namespace {

using vekDriver::PluginWorld;
using vekHost::MapParseResult;
using vekHost::ParseMapText;

std::vector<std::string> WarningsOf(std::string map) {
    MapParseResult parsed = ParseMapText(std::move(map), "w.map");
    EXPECT_TRUE(parsed.ok) << parsed.error;
    PluginWorld world;
    std::string error;
    EXPECT_TRUE(world.Build(parsed, "omni2", "w.map", &error)) << error;
    return world.Warnings();
}

std::string Twice(int line, const std::string& key, int firstLine) {
    return "w.map:" + std::to_string(line) + ":1: warning: entity 0 (omni2): key \"" + key +
           "\" is given twice, at " + std::to_string(firstLine) + ":1 and " + std::to_string(line) +
           ":1; the first value is used";
}

// Few keys are compared pair with pair, many are hashed: both give the
// same warnings, each later pair named against the key's first pair.
TEST(HostWorld, KeysGivenTwiceAreNamedAgainstTheirFirstPair) {
    for (int distinct : {3, 40, 5000}) {
        SCOPED_TRACE(distinct);
        std::string map = "{\n\"classname\" \"omni2\"\n";  // the pairs from line 3
        for (int i = 0; i < distinct; ++i) map += "\"k" + std::to_string(i) + "\" \"v\"\n";
        const int after = 3 + distinct;
        map += "\"k2\" \"again\"\n\"k0\" \"again\"\n\"k2\" \"third\"\n\"classname\" \"x\"\n}\n"
               "{\n\"classname\" \"omni2\"\n\"k2\" \"v\"\n}\n";
        EXPECT_EQ(WarningsOf(map),
                  (std::vector<std::string>{Twice(after, "k2", 5), Twice(after + 1, "k0", 3),
                                            Twice(after + 2, "k2", 5),
                                            Twice(after + 3, "classname", 2)}));
    }
}

TEST(HostWorld, PastAHundredKeysGivenTwiceTheRestAreCounted) {
    const std::size_t named = PluginWorld::kMostDuplicatesNamed;
    std::string map = "{\n\"classname\" \"omni2\"\n";
    for (std::size_t i = 0; i < named + 6; ++i) map += "\"k\" \"v\"\n";  // lines 3 on
    map += "}\n{\n\"classname\" \"omni2\"\n\"k\" \"v\"\n\"k\" \"v\"\n}\n";
    const std::vector<std::string> warnings = WarningsOf(map);
    ASSERT_EQ(warnings.size(), named + 1);
    EXPECT_EQ(warnings[0], Twice(4, "k", 3));
    EXPECT_EQ(warnings[named - 1], Twice(3 + static_cast<int>(named), "k", 3));
    EXPECT_EQ(warnings[named],
              "w.map:" + std::to_string(4 + named) +
                  ":1: warning: 6 more keys given twice, from here on in 2 "
                  "entities, not named one by one; the first value of each is used");
}

}  // namespace
