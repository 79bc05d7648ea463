// The plan of an editor source: the level's brushes, a brush entity's
// footprint and its marker, a patch, labels that never cover each other or
// a marker, the skipped brushes counted, and numbers as a float's shortest
// text; the text and JSON reports count the same geometry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <regex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SvgElements.h"
#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using vekTest::Element;
using vekTest::Elements;
using vekTest::Number;

std::string N(long long number) { return std::to_string(number); }

// An axis-aligned box brush, each face's three points clockwise seen from
// outside; valve: the texture axes in Valve-220 brackets.
std::string Box(const long long low[3], const long long high[3], bool valve = false) {
    std::string text = "{\n";
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const bool highSide = face % 2 == 1;
        long long corner[3] = {low[0], low[1], low[2]};
        if (highSide) corner[axis] = high[axis];
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        if (!highSide) std::swap(u, v);
        long long p[3][3];
        for (auto& point : p)
            for (int i = 0; i < 3; ++i) point[i] = corner[i];
        p[0][u] += 16;
        p[2][v] += 16;
        for (const auto& point : p)
            text += "( " + N(point[0]) + " " + N(point[1]) + " " + N(point[2]) + " ) ";
        text += valve ? "base/wall [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n" : "base/wall 0 0 0 1 1\n";
    }
    return text + "}\n";
}

std::string Box(long long x0, long long y0, long long z0, long long x1, long long y1, long long z1,
                bool valve = false) {
    const long long low[3] = {x0, y0, z0}, high[3] = {x1, y1, z1};
    return Box(low, high, valve);
}

// A room of 512 units: a floor and four walls, one brush of two planes,
// an arch patch; a door with no origin; a lamp with a shade; and forty
// lamps in a cluster whose labels cannot all find room.
std::string RoomMap() {
    std::string map = "{\n\"classname\" \"worldspawn\"\n";
    map += Box(0, 0, -16, 512, 512, 0);
    map += Box(-16, 0, 0, 0, 512, 256, true);
    map += Box(512, 0, 0, 528, 512, 256);
    map += Box(0, -16, 0, 512, 0, 256);
    map += Box(0, 512, 0, 240, 528, 256);
    map += "{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) base/wall 0 0 0 1 1\n"
           "( 0 0 8 ) ( 0 1 8 ) ( 1 0 8 ) base/wall 0 0 0 1 1\n}\n";
    map += "{\npatchDef2\n{\nbase/arch\n( 3 1 0 0 0 )\n(\n"
           "( ( 240 520 160 0 0 ) ( 256 520 224 0.5 0 ) ( 272 520 160 1 0 ) )\n)\n}\n}\n";
    map += "}\n{\n\"classname\" \"func_door\"\n" + Box(240, 508, 0, 272, 516, 160) + "}\n";
    map += "{\n\"classname\" \"omni2\"\n\"origin\" \"100.4 29.7 64\"\n" +
           Box(96, 24, 64, 104, 36, 72) + "}\n";
    for (int i = 0; i < 40; ++i)
        map += "{\n\"classname\" \"omni2\"\n\"origin\" \"" + N(300 + (i % 8) * 6) + " " +
               N(300 + (i / 8) * 6) + " 128\"\n}\n";
    return map;
}

struct Rect {
    double left, top, right, bottom;
};

TEST(RunPlan, DrawsTheLevelAndPlacesLabelsWithoutOverlap) {
    TempDir dir;
    const std::string map = dir.Path("room.map");
    const std::string plan = dir.Path("plan.svg");
    TempDir::Write(map, RoomMap());
    const VekhostResult run =
        RunVekhost({"run", map, "--svg", plan, "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string svg = TempDir::Read(plan);
    const std::vector<Element> elements = Elements(svg);
    ASSERT_FALSE(elements.empty()) << "not well-formed";

    std::map<std::string, int> paths;
    std::vector<Rect> labels;
    std::vector<std::pair<double, double>> dots;
    std::string legend;
    double labelSize = 0.0;
    for (const Element& e : elements) {
        if (e.name == "path" && !e.group.empty()) ++paths[e.group];
        if (e.name == "circle" && e.group == "markers")
            dots.emplace_back(Number(e, "cx"), Number(e, "cy"));
        if (e.name != "text") continue;
        if (e.text.rfind('#', 0) != 0) {
            legend += e.text + "\n";
            continue;
        }
        // A box no larger than any sans-serif draws the text in.
        const double size = labelSize = Number(e, "font-size");
        const double x = Number(e, "x"), baseline = Number(e, "y");
        labels.push_back(Rect{x, baseline - size * 0.7,
                              x + size * 0.5 * static_cast<double>(e.text.size()), baseline});
    }
    EXPECT_EQ(paths["floor-plan"], 5);
    EXPECT_EQ(paths["model-footprints"], 2);
    EXPECT_EQ(paths["patches"], 1);
    EXPECT_THAT(legend, HasSubstr("world brush: the level's floor plan (5)\n"));
    EXPECT_THAT(legend, HasSubstr("brush of another entity: its model's footprint (2)\n"));
    EXPECT_THAT(legend, HasSubstr("patch: its control points' outline (1)\n"));
    EXPECT_THAT(legend, HasSubstr("1 of 8 brushes skipped: 1 fewer than 4 planes\n"));

    // The door has no origin: it is marked at its brush's centre.
    EXPECT_THAT(svg,
                ContainsRegex("<circle cx=\"256\" cy=\"-512\" r=\"[0-9.]+\" fill=\"#8c8c8c\"/>"));
    // Numbers are a float's shortest text.
    EXPECT_THAT(svg, HasSubstr("cx=\"100.4\" cy=\"-29.7\""));
    EXPECT_THAT(svg, Not(ContainsRegex("[0-9]\\.[0-9]{8,}")));

    // 42 markers; the cluster leaves some labels out, counted.
    ASSERT_EQ(dots.size(), 42u);
    std::smatch counted;
    ASSERT_TRUE(
        std::regex_search(legend, counted,
                          std::regex("([0-9]+) of 42 labels left out where they would cover "
                                     "another label or marker")))
        << legend;
    EXPECT_GT(std::stoul(counted[1]), 0u);
    EXPECT_EQ(labels.size() + std::stoul(counted[1]), 42u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            const Rect& a = labels[i];
            const Rect& b = labels[j];
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                         b.top < a.bottom)
                << "labels " << i << " and " << j << " overlap";
        }
        for (const auto& dot : dots)
            EXPECT_FALSE(dot.first > labels[i].left && dot.first < labels[i].right &&
                         dot.second > labels[i].top && dot.second < labels[i].bottom)
                << "label " << i << " covers the marker at " << dot.first << " " << dot.second;
    }
    EXPECT_GT(labelSize, 0.0);
}

TEST(RunPlan, TextCountsTheGeometryAndAPlanWithoutBrushesSaysSo) {
    TempDir dir;
    const std::string map = dir.Path("room.map");
    TempDir::Write(map, RoomMap());
    // With a plan to draw, the brushes are solved and the report says how
    // many it draws.
    const VekhostResult text = RunVekhost(
        {"run", map, "--svg", dir.Path("room.svg"), "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_THAT(text.out,
                HasSubstr("\ngeometry: brushes 8, 7 drawn in the plan; patches 1, 1 drawn\n"
                          "  skipped: 1 brushes of fewer than 4 planes\n"));
    EXPECT_THAT(text.out,
                ContainsRegex("\n  0 +1 +worldspawn +6 +1\n  1 +[0-9]+ +func_door +1 +0\n"));
    // The lamp with a shade, in the class's table: brush model none, one brush.
    EXPECT_THAT(text.out, ContainsRegex("\n  2 +[0-9]+ +100.4 29.7 64 +none +1 +0 +0\n"));

    // A compiled level's entity text: no blocks, and the legend says so.
    const std::string bare = dir.Path("bare.map");
    const std::string plan = dir.Path("plan.svg");
    TempDir::Write(bare, "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"omni2\"\n"
                         "\"origin\" \"8 8 8\"\n\"model\" \"*1\"\n}\n");
    const VekhostResult none =
        RunVekhost({"run", bare, "--svg", plan, "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    const std::string svg = TempDir::Read(plan);
    EXPECT_THAT(svg, HasSubstr(">no brushes or patches in this map (as in a compiled level&apos;s "
                               "entity text): entities only</text>"));
    EXPECT_THAT(svg, Not(ContainsRegex("<g class=\"(floor-plan|model-footprints|patches)\"")));
}

// Without a plan the brushes are only counted: how many are drawn is not
// known (null); with one it is.
TEST(RunPlan, JsonCountsTheGeometryPerEntityAndInTotal) {
    TempDir dir;
    const std::string map = dir.Path("room.map");
    TempDir::Write(map, RoomMap());
    const VekhostResult json =
        RunVekhost({"run", map, "--json", "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["geometry"],
              nlohmann::json::parse(R"({"brushes":8,"patches":1,"drawnBrushes":null,
        "drawnPatches":null,"skippedBrushes":null})"));
    EXPECT_EQ(report["entities"][0]["index"], 2);
    EXPECT_EQ(report["entities"][0]["brushes"], 1);
    EXPECT_EQ(report["entities"][0]["patches"], 0);
    const VekhostResult solved = RunVekhost(
        {"run", map, "--json", "--svg", dir.Path("room.svg"), "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(solved.exitCode, 0) << solved.err;
    EXPECT_EQ(nlohmann::json::parse(solved.out)["geometry"],
              nlohmann::json::parse(R"({"brushes":8,"patches":1,"drawnBrushes":7,"drawnPatches":1,
                  "skippedBrushes":1})"));
}

// The letter of "axis" names the map's axis: x east, y north, z (and no
// key) up, drawn as a mark on the light rather than an arrow.
TEST(RunPlan, DrawsEachProjectorAxisAsTheMapAxisItsLetterNames) {
    struct Case {
        const char* key;  // the axis key's line, or none
        double dx, dy;    // the arrow's direction in the SVG (y down), or 0 0 for an upright mark
    };
    const Case cases[] = {{"\"axis\" \"x\"\n", 1, 0},
                          {"\"axis\" \"Y\"\n", 0, -1},
                          {"\"axis\" \"z\"\n", 0, 0},
                          {"", 0, 0}};
    TempDir dir;
    std::string text = "{\n\"classname\" \"worldspawn\"\n}\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "{\n\"classname\" \"omni2\"\n\"origin\" \"" + N(1000 * static_cast<long long>(i)) +
                " 0 64\"\n" + cases[i].key + "}\n";
    const std::string map = dir.Path("axes.map");
    const std::string plan = dir.Path("axes.svg");
    TempDir::Write(map, text);
    const VekhostResult run =
        RunVekhost({"run", map, "--svg", plan, "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Element> elements = Elements(TempDir::Read(plan));
    ASSERT_FALSE(elements.empty()) << "not well-formed";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const double x = 1000.0 * static_cast<double>(i);
        std::size_t arrows = 0, rings = 0, dots = 0;
        for (const Element& e : elements) {
            if (e.group != "axes") continue;
            if (e.name == "line" && Number(e, "x1") == x) {
                ++arrows;
                const double dx = Number(e, "x2") - x, dy = Number(e, "y2") - Number(e, "y1");
                EXPECT_NEAR(dx / std::hypot(dx, dy), cases[i].dx, 1e-9) << cases[i].key;
                EXPECT_NEAR(dy / std::hypot(dx, dy), cases[i].dy, 1e-9) << cases[i].key;
            }
            if (e.name == "circle" && Number(e, "cx") == x)
                ++(e.attributes.at("fill") == "none" ? rings : dots);
        }
        const bool upright = cases[i].dx == 0 && cases[i].dy == 0;
        EXPECT_EQ(arrows, upright ? 0u : 1u) << cases[i].key;
        // Up: a ring with a dot in it.
        EXPECT_EQ(rings, upright ? 1u : 0u) << cases[i].key;
        EXPECT_EQ(dots, upright ? 1u : 0u) << cases[i].key;
    }
}

// A brush of more planes than an editor writes is refused, and both the
// text report and the plan's legend give the reason.
TEST(RunPlan, RefusesABrushOfMorePlanesThanAnEditorWrites) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n{\nbrushDef3\n{\n";
    for (int i = 0; i < 1025; ++i)
        text += "( 0 0 " + std::string(i % 2 ? "1" : "-1") + " -" + N(64 + i) +
                " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"t\" 0 0 0\n";
    text += "}\n}\n}\n";
    TempDir dir;
    const std::string map = dir.Path("many.map");
    const std::string plan = dir.Path("many.svg");
    TempDir::Write(map, text);
    const VekhostResult run =
        RunVekhost({"run", map, "--svg", plan, "--autosave", dir.Path("omni2.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out,
                HasSubstr("\n  skipped: 1 brushes of more than 1024 planes (more than an editor "
                          "writes)\n"));
    EXPECT_THAT(TempDir::Read(plan),
                HasSubstr(">1 of 1 brushes skipped: 1 more than 1024 planes</text>"));
}

}  // namespace
