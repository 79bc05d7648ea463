// The SVG plan of records made by hand: brushes drawn by their role, each
// layer a group of its own id, the lights' reach beside their circles, and
// a plan of more markers than a viewer draws counted in cells.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "SvgElements.h"
#include "vekhost/run/record/RunRecord.h"
#include "vekhost/run/report/PlanLayout.h"
#include "vekhost/run/report/SvgReport.h"

namespace {

using ::testing::HasSubstr;
using vekHost::PlanCorner;
using vekHost::PlanRole;
using vekHost::PlanShape;
using vekHost::RenderSvgPlan;
using vekHost::RunRecord;
using vekTest::Element;
using vekTest::Elements;
using vekTest::Number;

vekHost::EntityRow Entity(std::size_t index, const char* classname, bool ofClass = false) {
    vekHost::EntityRow row;
    row.mapIndex = index;
    row.classname = classname;
    row.ofClass = ofClass;
    return row;
}

void AddSquare(RunRecord* record, std::size_t entity, PlanRole role, float x0, float y0, float x1,
               float y1) {
    PlanShape shape;
    shape.entity = entity;
    shape.first = record->planCorners.size();
    shape.count = 4;
    shape.role = role;
    record->planShapes.push_back(shape);
    record->planCorners.insert(record->planCorners.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

std::map<std::string, std::vector<Element>> ByGroup(const std::vector<Element>& elements) {
    std::map<std::string, std::vector<Element>> groups;
    for (const Element& e : elements)
        if (e.name != "g") groups[e.group].push_back(e);
    return groups;
}

// worldspawn, a func_group and a func_detail_wall are the level; a door is
// a model; a trigger is a volume, outlined in its own layer. Only the door
// and the trigger are marked, at their brushes' centres.
TEST(SvgPlan, DrawsBrushesByTheirRoleInLayersOfTheirOwn) {
    RunRecord record;
    record.mapPath = "roles.map";
    record.className = "omni2";
    const char* classes[] = {"worldspawn", "func_group", "func_detail_wall", "func_door",
                             "trigger_hurt"};
    const PlanRole roles[] = {PlanRole::kWorld, PlanRole::kWorld, PlanRole::kWorld,
                              PlanRole::kModel, PlanRole::kVolume};
    for (std::size_t i = 0; i < 5; ++i) {
        record.entities.push_back(Entity(i, classes[i]));
        AddSquare(&record, i, roles[i], 100.0f * i, 0, 100.0f * i + 64, 64);
    }
    const std::string svg = RenderSvgPlan(record);
    const std::vector<Element> elements = Elements(svg);
    ASSERT_FALSE(elements.empty()) << "not well-formed";
    std::map<std::string, std::string> ids;
    for (const Element& e : elements)
        if (e.name == "g") ids[e.attributes.at("class")] = e.attributes.at("id");
    EXPECT_EQ(ids["floor-plan"], "plan-world");
    EXPECT_EQ(ids["model-footprints"], "plan-models");
    EXPECT_EQ(ids["volumes"], "plan-volumes");
    auto groups = ByGroup(elements);
    EXPECT_EQ(groups["floor-plan"].size(), 3u);
    EXPECT_EQ(groups["model-footprints"].size(), 1u);
    ASSERT_EQ(groups["volumes"].size(), 1u);
    for (const Element& e : elements) {
        if (e.name == "g" && e.attributes.at("class") == "volumes") {
            EXPECT_EQ(e.attributes.at("fill"), "none");
        }
    }
    ASSERT_EQ(groups["markers"].size(), 2u);
    EXPECT_EQ(Number(groups["markers"][0], "cx"), 332);  // the door
    EXPECT_EQ(Number(groups["markers"][1], "cx"), 432);  // the trigger
    EXPECT_THAT(svg, HasSubstr(">world brush: the level&apos;s floor plan (3)</text>"));
    EXPECT_THAT(svg, HasSubstr(">volume (trigger and the like): its outline (1)</text>"));
}

// Each light's reach polygon in its own layer, after the plain circles,
// in the light's color.
TEST(SvgPlan, DrawsTheLightsReachBesideTheirCircles) {
    RunRecord record;
    record.className = "omni2";
    record.entities.push_back(Entity(0, "omni2", true));
    record.entities[0].hasOrigin = true;
    vekHost::LightRow light;
    light.entity = 0;
    light.radius = 100;
    light.diffuse = 0xFF00FF00u;
    record.lights.push_back(light);
    // Half a disc: a wall along y = 0 stops the light's south half.
    record.reaches.push_back(vekHost::ReachShape{0, 0, 3});
    record.reachCorners = {{100, 0}, {0, 100}, {-100, 0}};
    const std::vector<Element> elements = Elements(RenderSvgPlan(record));
    ASSERT_FALSE(elements.empty()) << "not well-formed";
    std::vector<std::string> order;
    for (const Element& e : elements)
        if (e.name == "g") order.push_back(e.attributes.at("id"));
    const auto at = [&](const std::string& id) {
        return std::find(order.begin(), order.end(), id) - order.begin();
    };
    ASSERT_LT(at("plan-light-radii"), at("plan-light-reach"));
    ASSERT_LT(at("plan-light-reach"), static_cast<long>(order.size()));
    auto groups = ByGroup(elements);
    ASSERT_EQ(groups["light-reach"].size(), 1u);
    const Element& reach = groups["light-reach"][0];
    EXPECT_EQ(reach.attributes.at("d"), "M100,0 L0,-100 L-100,0 Z");
    EXPECT_EQ(reach.attributes.at("fill"), "#00FF00");
}

// Past the most markers a plan draws one by one, they are counted in
// cells: every marker in one cell's count or its own dot, each count
// inside its cell, no labels, and the legend says why.
TEST(SvgPlan, CountsMarkersInCellsPastTheMostItDraws) {
    RunRecord record;
    record.className = "omni2";
    const std::size_t stacked = vekHost::kMostPlanMarkers, spread = 40;
    for (std::size_t i = 0; i < stacked + spread; ++i) {
        record.entities.push_back(Entity(i, "omni2", true));
        vekHost::EntityRow& row = record.entities.back();
        row.hasOrigin = true;
        row.position = i < stacked
                           ? D3DXVECTOR3{0, 0, 0}
                           : D3DXVECTOR3{1000.0f * static_cast<float>(i - stacked + 1), 5000, 0};
    }
    const std::string svg = RenderSvgPlan(record);
    const std::vector<Element> elements = Elements(svg);
    ASSERT_FALSE(elements.empty()) << "not well-formed";
    auto groups = ByGroup(elements);
    EXPECT_TRUE(groups["labels"].empty());
    EXPECT_TRUE(groups["markers"].empty());
    std::size_t counted = 0;
    const Element* square = nullptr;
    for (const Element& e : groups["cells"]) {
        if (e.name == "circle") ++counted;
        if (e.name == "rect") square = &e;
        if (e.name != "text") continue;
        ASSERT_NE(square, nullptr);
        counted += std::stoul(e.text);
        // The count's box, as wide as any sans-serif draws it, in its cell.
        const double size = Number(e, "font-size");
        const double half = static_cast<double>(e.text.size()) * size * 0.3;
        EXPECT_GE(Number(e, "x") - half, Number(*square, "x"));
        EXPECT_LE(Number(e, "x") + half, Number(*square, "x") + Number(*square, "width"));
    }
    EXPECT_EQ(counted, stacked + spread);
    EXPECT_THAT(svg, HasSubstr(">20040 markers, more than 20000: counted in cells of "));
}

// The plan is drawn y down, so a point at y 0 is at -0 in it: every such
// number must read 0, as a viewer or a diff takes a "-0" for a fault. The
// markers, their labels, a light's circle and a brush on the x axis all
// stand at y 0.
TEST(SvgPlan, WritesNoNegativeZero) {
    RunRecord record;
    record.className = "omni2";
    record.entities.push_back(Entity(0, "worldspawn"));
    AddSquare(&record, 0, PlanRole::kWorld, -64, 0, 64, 64);
    record.entities.push_back(Entity(1, "omni2", true));
    record.entities[1].hasOrigin = true;
    record.entities[1].position = D3DXVECTOR3{32, 0, 0};
    vekHost::LightRow light;
    light.entity = 1;
    light.position = record.entities[1].position;
    light.radius = 96;
    record.lights.push_back(light);
    const std::string svg = RenderSvgPlan(record);
    ASSERT_FALSE(Elements(svg).empty()) << "not well-formed";
    std::smatch negativeZero;
    EXPECT_FALSE(std::regex_search(svg, negativeZero, std::regex("-0(?![0-9.])")))
        << "at: "
        << svg.substr(static_cast<std::size_t>(std::max<long>(0, negativeZero.position() - 40)),
                      80);
}

}  // namespace
