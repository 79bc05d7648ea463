// The report forms (text, JSON, the SVG plan and the page's data) read one
// record, so they must agree on it. Each form has a small reader that takes
// its lights back out of what it wrote; every light's position, radius and
// colors, all different from one another, are then held to the record,
// field by field, in each form that shows them.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PageColumns.h"
#include "SvgElements.h"
#include "mapfile/MapParser.h"
#include "vekhost/run/record/RunRecord.h"
#include "vekhost/run/report/page/HtmlReport.h"
#include "vekhost/run/report/JsonReport.h"
#include "vekhost/run/report/SvgReport.h"
#include "vekhost/run/report/TextReport.h"

namespace {

using vekHost::LightRow;
using vekHost::RunRecord;

// What one form shows of a light; what it does not show stays empty. A
// color is compared in the bits the form keeps of it.
struct LightSeen {
    std::optional<float> x, y, z, radius;
    std::optional<uint32_t> diffuse, ambient;
    uint32_t colorBits = 0xFFFFFFFFu;
};

float FloatOf(const std::string& text) {
    float number = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// "0xFFC08040" or "#C08040".
uint32_t ColorOf(const std::string& text) {
    const std::size_t digits = text.rfind('x') != std::string::npos ? text.rfind('x') + 1 : 1;
    uint32_t color = 0;
    std::from_chars(text.data() + digits, text.data() + text.size(), color, 16);
    return color;
}

// The text report's "omni lights" table: entity, line, x y z, radius,
// diffuse, ambient, shader.
std::vector<LightSeen> TextLights(const RunRecord& record) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return {};
    vekHost::WriteTextReport(record, file);
    std::rewind(file);
    std::string text;
    char piece[4096];
    for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;)
        text.append(piece, got);
    std::fclose(file);
    std::vector<LightSeen> lights;
    const std::size_t table = text.find("\nomni lights (");
    if (table == std::string::npos) return lights;
    std::istringstream rows(text.substr(table + 1));
    std::string line;
    std::getline(rows, line);  // the heading
    std::getline(rows, line);  // the columns' names
    while (std::getline(rows, line) && !line.empty()) {
        std::istringstream cells(line);
        std::string entity, at, x, y, z, radius, diffuse, ambient;
        cells >> entity >> at >> x >> y >> z >> radius >> diffuse >> ambient;
        lights.push_back(LightSeen{FloatOf(x), FloatOf(y), FloatOf(z), FloatOf(radius),
                                   ColorOf(diffuse), ColorOf(ambient)});
    }
    return lights;
}

std::vector<LightSeen> JsonLights(const RunRecord& record) {
    const nlohmann::json report = nlohmann::json::parse(vekHost::JsonReportText(record));
    std::vector<LightSeen> lights;
    for (const nlohmann::json& light : report.at("lights")) {
        const nlohmann::json& position = light.at("position");
        lights.push_back(LightSeen{position.at(0).get<float>(), position.at(1).get<float>(),
                                   position.at(2).get<float>(), light.at("radius").get<float>(),
                                   ColorOf(light.at("diffuse").get<std::string>()),
                                   ColorOf(light.at("ambient").get<std::string>())});
    }
    return lights;
}

// The plan's light circles: in plan, y down, so the map's y is -cy; the
// fill is the diffuse color without its alpha, and it has no ambient or z.
std::vector<LightSeen> SvgLights(const RunRecord& record) {
    std::vector<LightSeen> lights;
    for (const vekTest::Element& e : vekTest::Elements(vekHost::RenderSvgPlan(record))) {
        if (e.group != "light-radii" || e.name != "circle") continue;
        LightSeen light;
        light.x = FloatOf(e.attributes.at("cx"));
        light.y = -FloatOf(e.attributes.at("cy"));
        light.radius = FloatOf(e.attributes.at("r"));
        light.diffuse = ColorOf(e.attributes.at("fill"));
        light.colorBits = 0x00FFFFFFu;
        lights.push_back(light);
    }
    return lights;
}

// The page's data: the lights table, each field a column; the position is
// the entity's, through the entity column, where the request passed it.
std::vector<LightSeen> PageLights(const RunRecord& record) {
    const vekTest::PageColumns page(vekHost::RenderHtmlPage(record, vekHost::MapParseResult(), ""));
    const auto column = [&page](const char* name) { return page.Rows("lights", name); };
    const std::vector<double> x = column("x"), y = column("y"), z = column("z"),
                              radius = column("radius"), diffuse = column("diffuse"),
                              ambient = column("ambient");
    std::vector<LightSeen> lights;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const auto color = [i](const std::vector<double>& rows) {
            return i < rows.size() ? static_cast<uint32_t>(rows[i]) : 0u;
        };
        const auto real = [i](const std::vector<double>& rows) {
            return i < rows.size() ? static_cast<float>(rows[i]) : 0.0f;
        };
        lights.push_back(
            LightSeen{real(x), real(y), real(z), real(radius), color(diffuse), color(ambient)});
    }
    return lights;
}

const struct {
    const char* name;
    std::vector<LightSeen> (*lights)(const RunRecord&);
} kForms[] = {{"text", TextLights}, {"json", JsonLights}, {"svg", SvgLights}, {"page", PageLights}};

// Three lights of three entities, no two numbers alike: a coordinate
// mirrored, moved to another axis or another light, a radius or a color
// swapped with another, shows in every form that has it. Each number is
// short in decimal, so the plan's shortest float texts give it back exactly.
RunRecord ThreeLights() {
    RunRecord record;
    record.mapPath = "lights.map";
    record.className = "omni2";
    const struct {
        float x, y, z, radius;
        uint32_t diffuse, ambient;
    } lights[] = {{-300.5f, 120.25f, 48.0f, 64.5f, 0xFF102030u, 0x80405060u},
                  {75.75f, -210.5f, 96.5f, 200.0f, 0xFF708090u, 0x40A0B0C0u},
                  {410.0f, 333.25f, -16.0f, 312.75f, 0xFFD0E0F0u, 0x20123456u}};
    for (std::size_t i = 0; i < 3; ++i) {
        vekHost::EntityRow entity;
        entity.mapIndex = i;
        entity.line = static_cast<uint32_t>(10 + i);
        entity.classname = "omni2";
        entity.ofClass = entity.hasOrigin = entity.originKey = true;
        entity.position = {lights[i].x, lights[i].y, lights[i].z};
        record.entities.push_back(entity);
        LightRow light;
        light.entity = static_cast<long long>(i);
        light.line = entity.line;
        light.position = entity.position;
        light.shaderName = "lamp_glow";
        light.radius = lights[i].radius;
        light.diffuse = lights[i].diffuse;
        light.ambient = lights[i].ambient;
        record.lights.push_back(light);
    }
    record.classEntities = 3;
    record.lightRequests = 3;
    return record;
}

TEST(ReportForms, AgreeOnEachLightsPositionRadiusAndColors) {
    const RunRecord record = ThreeLights();
    for (const auto& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::vector<LightSeen> seen = form.lights(record);
        ASSERT_EQ(seen.size(), record.lights.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE("light " + std::to_string(i));
            const LightRow& light = record.lights[i];
            const LightSeen& shown = seen[i];
            EXPECT_EQ(shown.x, light.position.x);
            EXPECT_EQ(shown.y, light.position.y);
            if (shown.z) {
                EXPECT_EQ(*shown.z, light.position.z);
            }
            EXPECT_EQ(shown.radius, light.radius);
            EXPECT_EQ(shown.diffuse, light.diffuse & shown.colorBits);
            if (shown.ambient) {
                EXPECT_EQ(*shown.ambient, light.ambient & shown.colorBits);
            }
        }
    }
}

}  // namespace
