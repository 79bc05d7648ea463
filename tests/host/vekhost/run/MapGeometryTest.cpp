// The run record's geometry from a small map: each shape's heights and
// outlines from the front and the side, the blocks of the brushDef3
// generation placed at their entity's origin, and each light's reach among
// the world's solid brushes only.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapfile/MapParser.h"
#include "vekhost/run/record/RunRecord.h"

namespace {

using vekHost::MapParseResult;
using vekHost::PlanCorner;
using vekHost::RunRecord;

// An axis-aligned box brush in the classic form.
std::string Box(int x0, int y0, int z0, int x1, int y1, int z1, const std::string& texture = "t") {
    const auto point = [](int x, int y, int z) {
        return "( " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " ) ";
    };
    return "{\n" + point(x1, y1, z0) + point(x1, y0, z0) + point(x1, y0, z1) + texture +
           " 0 0 0 1 1\n" + point(x0, y0, z1) + point(x0, y0, z0) + point(x0, y1, z0) + texture +
           " 0 0 0 1 1\n" + point(x0, y1, z1) + point(x0, y1, z0) + point(x1, y1, z0) + texture +
           " 0 0 0 1 1\n" + point(x1, y0, z0) + point(x0, y0, z0) + point(x0, y0, z1) + texture +
           " 0 0 0 1 1\n" + point(x1, y0, z1) + point(x0, y0, z1) + point(x0, y1, z1) + texture +
           " 0 0 0 1 1\n" + point(x0, y1, z0) + point(x0, y0, z0) + point(x1, y0, z0) + texture +
           " 0 0 0 1 1\n}\n";
}

// The record as the run has it before the geometry: every entity's class,
// and the lights the plug-in asked for.
RunRecord RecordOf(const MapParseResult& map, const std::vector<D3DXVECTOR3>& lights) {
    RunRecord record;
    record.entities.resize(map.entities.size());
    for (std::size_t i = 0; i < map.entities.size(); ++i) {
        record.entities[i].mapIndex = i;
        if (const vekHost::MapKey* name = map.entities[i].keys.Classname())
            record.entities[i].classname = name->value();
    }
    for (const D3DXVECTOR3& position : lights) {
        vekHost::LightRow light;
        light.position = position;
        light.radius = 300.0f;
        record.lights.push_back(light);
    }
    return record;
}

TEST(RunMapGeometry, HeightsFrontAndSideOfEachShape) {
    const std::string text =
        "{\n\"classname\" \"worldspawn\"\n" + Box(0, 0, -16, 64, 32, 0) + "}\n";
    const MapParseResult map = vekHost::ParseMap(text, "x.map");
    ASSERT_TRUE(map.ok) << map.error;
    RunRecord record = RecordOf(map, {});
    vekHost::CollectMapGeometry(map, true, &record);
    ASSERT_EQ(record.planShapes.size(), 1u);
    const vekHost::PlanShape& shape = record.planShapes[0];
    EXPECT_EQ(shape.zMin, -16.0f);
    EXPECT_EQ(shape.zMax, 0.0f);
    ASSERT_EQ(shape.frontCount, 4u);
    ASSERT_EQ(shape.sideCount, 4u);
    const PlanCorner* front = &record.frontCorners[shape.frontFirst];
    const PlanCorner* side = &record.sideCorners[shape.sideFirst];
    // Counter-clockwise from the lowest-left corner: x (or y) right, z up.
    const float frontWant[4][2] = {{0, -16}, {64, -16}, {64, 0}, {0, 0}};
    const float sideWant[4][2] = {{0, -16}, {32, -16}, {32, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(front[i].x, frontWant[i][0]) << i;
        EXPECT_EQ(front[i].y, frontWant[i][1]) << i;
        EXPECT_EQ(side[i].x, sideWant[i][0]) << i;
        EXPECT_EQ(side[i].y, sideWant[i][1]) << i;
    }
}

// In a map with a Version line an entity's blocks stand relative to its
// origin; the world's, and those of a map without the line, where they are.
TEST(RunMapGeometry, BrushDef3BlocksAtTheirEntitysOrigin) {
    const std::string brush = "{\nbrushDef3\n{\n( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n"
                              "( -1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n( 0 1 0 -8 ) ( ( "
                              "1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n"
                              "( 0 -1 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n( 0 0 1 -8 ) ( ( "
                              "1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n"
                              "( 0 0 -1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"t\" 0 0 0\n}\n}\n";
    const std::string body = "{\n\"classname\" \"worldspawn\"\n" + brush +
                             "}\n{\n\"classname\" \"func_static\"\n"
                             "\"origin\" \"100 200 50\"\n" +
                             brush + "}\n";
    const struct {
        const char* what;
        std::string text;
        float staticX, staticZ;  // the func_static's lowest x and z
    } cases[] = {{"Version 2", "Version 2\n" + body, 92, 42}, {"no Version line", body, -8, -8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MapParseResult map = vekHost::ParseMap(c.text, "x.map");
        ASSERT_TRUE(map.ok) << map.error;
        RunRecord record = RecordOf(map, {});
        vekHost::CollectMapGeometry(map, true, &record);
        ASSERT_EQ(record.planShapes.size(), 2u);
        EXPECT_EQ(record.planCorners[record.planShapes[0].first].x, -8.0f);  // the world's
        EXPECT_EQ(record.planCorners[record.planShapes[1].first].x, c.staticX);
        EXPECT_EQ(record.planShapes[1].zMin, c.staticZ);
    }
}

// A light per room of a world of two rooms side by side; a trigger, a door
// and a world clip brush across the first room stop nothing, nor does an illusionary detail
// brush in the second; a grouped brush there does.
TEST(RunMapGeometry, ReachOfEachLightAmongTheWorldsSolidBrushes) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n";
    // Rooms 0..256 and 272..528 in x, 0..256 in y, 0..128 high.
    for (const int x0 : {0, 272}) {
        text += Box(x0 - 16, -16, 0, x0, 272, 128) + Box(x0 + 256, -16, 0, x0 + 272, 272, 128) +
                Box(x0 - 16, -16, 0, x0 + 272, 0, 128) + Box(x0 - 16, 256, 0, x0 + 272, 272, 128);
    }
    text += "}\n{\n\"classname\" \"trigger_once\"\n" + Box(100, 0, 0, 110, 256, 128) + "}\n";
    text += "{\n\"classname\" \"func_door\"\n" + Box(150, 0, 0, 160, 256, 128) + "}\n";
    // A clip brush of the world's own, across the first room.
    text.insert(text.find("\"worldspawn\"\n") + 13, Box(200, 0, 0, 210, 256, 128, "common/clip"));
    text += "{\n\"classname\" \"func_group\"\n" + Box(400, 0, 0, 410, 256, 128) + "}\n";
    text +=
        "{\n\"classname\" \"func_detail_illusionary\"\n" + Box(350, 0, 0, 360, 256, 128) + "}\n";
    const MapParseResult map = vekHost::ParseMap(text, "x.map");
    ASSERT_TRUE(map.ok) << map.error;
    RunRecord record = RecordOf(map, {{50, 128, 64}, {300, 128, 64}});
    vekHost::CollectMapGeometry(map, true, &record);
    ASSERT_EQ(record.reaches.size(), 2u);
    const struct {
        float minX, maxX;
    } want[] = {{0, 256}, {272, 400}};  // the first room whole; the second up to the grouped brush
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const vekHost::ReachShape& reach = record.reaches[i];
        EXPECT_EQ(reach.light, i);
        ASSERT_EQ(reach.count, 4u);
        float minX = 1e9f, maxX = -1e9f;
        for (std::size_t k = reach.first; k < reach.first + reach.count; ++k) {
            minX = std::min(minX, record.reachCorners[k].x);
            maxX = std::max(maxX, record.reachCorners[k].x);
        }
        EXPECT_NEAR(minX, want[i].minX, 1e-2);
        EXPECT_NEAR(maxX, want[i].maxX, 1e-2);
    }
    // Without the plan there is no reach to draw.
    RunRecord counted = RecordOf(map, {{50, 128, 64}});
    vekHost::CollectMapGeometry(map, false, &counted);
    EXPECT_TRUE(counted.reaches.empty());
}

// A map of more blocks than one wave of runs, with a block that cannot be
// read, one of too few planes and brush entities between them: every
// shape in map order with its own corners and its entity, and every block
// counted once, however the runs were shared out and joined.
TEST(RunMapGeometry, ManyBlocksSolvedInRunsJoinInMapOrder) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n";
    const int kBoxes = 34000;  // more than 16 runs of 2,048
    for (int i = 0; i < kBoxes; ++i) {
        if (i == 3000) text += "{ ( 1 2 3 }\n";                          // unreadable
        if (i == 5000) text += "{ ( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) t }\n";  // too few planes
        if (i == 4500) text += "}\n{\n\"classname\" \"func_door\"\n";
        text += Box(i * 10, 0, 0, i * 10 + 8, 4 + i % 5, 16);
    }
    text += "}\n";
    const MapParseResult map = vekHost::ParseMap(text, "x.map");
    ASSERT_TRUE(map.ok) << map.error;
    RunRecord record = RecordOf(map, {});
    vekHost::CollectMapGeometry(map, true, &record);
    const vekHost::GeometryCounts& counts = record.geometry;
    EXPECT_EQ(counts.brushes, static_cast<std::size_t>(kBoxes + 2));
    EXPECT_EQ(counts.drawnBrushes, static_cast<std::size_t>(kBoxes));
    EXPECT_EQ(counts.unreadable, 1u);
    EXPECT_EQ(counts.tooFewPlanes, 1u);
    EXPECT_EQ(record.entities[0].brushes, 4500u + 1u);
    EXPECT_EQ(record.entities[1].brushes, static_cast<uint32_t>(kBoxes - 4500 + 1));
    ASSERT_EQ(record.planShapes.size(), static_cast<std::size_t>(kBoxes));
    for (int i = 0; i < kBoxes; ++i) {
        const vekHost::PlanShape& shape = record.planShapes[static_cast<std::size_t>(i)];
        ASSERT_EQ(shape.entity, i < 4500 ? 0u : 1u) << i;
        ASSERT_EQ(shape.count, 4u) << i;
        float left = 1e9f, top = -1e9f;
        for (std::size_t c = shape.first; c < shape.first + shape.count; ++c) {
            left = std::min(left, record.planCorners[c].x);
            top = std::max(top, record.planCorners[c].y);
        }
        ASSERT_EQ(left, static_cast<float>(i * 10)) << i;
        ASSERT_EQ(top, static_cast<float>(4 + i % 5)) << i;
        ASSERT_EQ(shape.frontCount, 4u) << i;
        float right = -1e9f;
        for (std::size_t c = shape.frontFirst; c < shape.frontFirst + shape.frontCount; ++c)
            right = std::max(right, record.frontCorners[c].x);
        ASSERT_EQ(right, static_cast<float>(i * 10 + 8)) << i;
        float deep = -1e9f;
        for (std::size_t c = shape.sideFirst; c < shape.sideFirst + shape.sideCount; ++c)
            deep = std::max(deep, record.sideCorners[c].x);
        ASSERT_EQ(deep, static_cast<float>(4 + i % 5)) << i;
    }
}

}  // namespace
