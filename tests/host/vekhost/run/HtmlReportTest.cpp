// The explorer page's data blocks: texts that JSON reads back whole and that
// no map text can end early, columns that read back as written, and the
// entities' keys as the map has them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <vector>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "PageColumns.h"
#include "mapfile/MapParser.h"
#include "vekhost/run/record/RunRecord.h"
#include "vekhost/run/report/page/HtmlReport.h"

namespace {

using vekHost::AppendScriptJsonString;

std::string ScriptJson(std::string_view text) {
    std::string out;
    AppendScriptJsonString(&out, text);
    return out;
}

TEST(HtmlReport, TextsAreJsonThatCannotEndTheScriptElement) {
    struct Case {
        std::string_view text;
        std::string_view json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"</script>", "\"\\u003c/script\\u003e\""},
        {"a&b", "\"a\\u0026b\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"tab\tline\ncr\r", "\"tab\\tline\\ncr\\r\""},
        {std::string_view("\x1b[31m\x7f\0", 7), "\"\\u001b[31m\\u007f\\u0000\""},
        // Good UTF-8 passes as it is, two, three and four bytes long.
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xA1", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xA1\""},
        // Each maximal run of what is not UTF-8 becomes one U+FFFD, as in
        // the JSON report: a stray continuation, an overlong '/', a
        // surrogate, past U+10FFFF (each byte a run), a sequence cut short
        // by the end or by ASCII (one run).
        {"a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\""},
        {"\xF0\x9F\x92<", "\"\xEF\xBF\xBD\\u003c\""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string json = ScriptJson(cases[i].text);
        EXPECT_EQ(json, cases[i].json) << "case " << i;
        EXPECT_EQ(json.find('<'), std::string::npos) << "case " << i;
        EXPECT_TRUE(nlohmann::json::accept(json)) << "case " << i;
    }
}

vekHost::EntityRow Entity(std::size_t index, uint32_t line, const char* classname,
                          D3DXVECTOR3 position) {
    vekHost::EntityRow row;
    row.mapIndex = index;
    row.line = line;
    row.classname = classname;
    row.ofClass = row.classname == "omni2";
    row.hasOrigin = true;
    row.position = position;
    return row;
}

// Each encoding the writer picks reads back to the rows it was given: the
// lines that grow (deltas), floats on a grid (whole and eighths), floats
// that are not (NaN, 1e-30, negative zero), one of few values (a
// dictionary), a constant, positions that are their entity's, an integer
// too wide for 32 bits.
TEST(HtmlReport, EveryColumnReadsBackAsWritten) {
    vekHost::RunRecord record;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float xs[] = {0.5f, -1e30f, nan, 7.0f, 1234.125f, -0.0f, 3.0f, 2.0f, 9.0f, 64.0f};
    for (std::size_t i = 0; i < std::size(xs); ++i) {
        record.entities.push_back(Entity(i, static_cast<uint32_t>(1 + 7 * i),
                                         i % 3 == 0 ? "light" : "omni2",
                                         {xs[i], static_cast<float>(i), 16.0f}));
        vekHost::ProjectorRow projector;
        projector.entity = static_cast<long long>(i);
        projector.position = record.entities[i].position;
        projector.axis = {0.0f, i % 2 == 0 ? 1.0f : 0.0f, i % 2 == 0 ? 0.0f : -1.0f};
        projector.color = 0xFFFFFFFFu;
        record.projectors.push_back(projector);
    }
    record.planCorners = {
        {-4096.125f, 1e-30f}, {-4090.5f, 0.0f}, {-4000.0f, -0.0f}, {-4100.25f, 3.0f}};
    record.brushModels.push_back({1, 5});
    record.brushModels.push_back({2, uint64_t{1} << 40});
    const vekHost::MapParseResult map;
    const vekTest::PageColumns page(vekHost::RenderHtmlPage(record, map, std::string_view()));
    ASSERT_TRUE(page.data().is_object());

    struct Case {
        const char* table;
        const char* column;
        const char* encoding;
        std::vector<double> rows;
    };
    std::vector<double> lines, ys, axisY, axisZ, xsRead;
    for (std::size_t i = 0; i < std::size(xs); ++i) {
        lines.push_back(static_cast<double>(1 + 7 * i));
        ys.push_back(static_cast<double>(i));
        axisY.push_back(i % 2 == 0 ? 1.0 : 0.0);
        axisZ.push_back(i % 2 == 0 ? 0.0 : -1.0);
    }
    const Case cases[] = {
        {"entities", "line", "range", lines},
        {"entities", "y", "grid", ys},
        {"planCorners", "x", "grid", {-4096.125, -4090.5, -4000.0, -4100.25}},
        {"planCorners", "y", "f32", {static_cast<double>(1e-30f), 0.0, -0.0, 3.0}},
        {"entities", "z", "const", std::vector<double>(std::size(xs), 16.0)},
        {"projectors", "y", "like", ys},
        {"projectors", "axisY", "dict", axisY},
        {"projectors", "axisZ", "dict", axisZ},
        {"projectors", "color", "const", std::vector<double>(std::size(xs), 4294967295.0)},
        {"brushModels", "draws", "f64", {5.0, static_cast<double>(uint64_t{1} << 40)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(page.Spec(c.table, c.column).value("enc", ""), c.encoding);
        EXPECT_EQ(page.Rows(c.table, c.column), c.rows);
    }
    const std::vector<double> xsBack = page.Rows("entities", "x");
    ASSERT_EQ(xsBack.size(), std::size(xs));
    for (std::size_t i = 0; i < std::size(xs); ++i) {
        SCOPED_TRACE(i);
        if (std::isnan(xs[i]))
            EXPECT_TRUE(std::isnan(xsBack[i]));
        else
            EXPECT_EQ(xsBack[i], static_cast<double>(xs[i]));
    }
    // The classes are indices into run-texts.
    const nlohmann::json texts =
        nlohmann::json::parse(vekTest::PageBlock(RenderHtmlPage(record, map, ""), "run-texts"));
    const std::vector<double> classes = page.Rows("entities", "class");
    EXPECT_EQ(texts.at(static_cast<std::size_t>(classes[0])), "light");
    EXPECT_EQ(texts.at(static_cast<std::size_t>(classes[1])), "omni2");
}

// The keys block of a map whose texts try to leave it, after a plug-in
// wrote into one of its entity's values: every key as the map has it, in
// printable ASCII, with what the plug-in left beside the value it changed.
TEST(HtmlReport, TheKeysBlockHoldsEveryKeyAsTheMapHasItAndWhatThePluginLeft) {
    vekHost::MapParseResult map =
        vekHost::ParseMapText("{\n\"classname\" \"worldspawn\"\n\"message\" \"</script><b>x</b> \\ "
                              "caf\xC3\xA9 \xF0\x9F\x92\xA1 \x80!\"\n}\n"
                              "{\n\"classname\" \"omni2\"\n\"origin\" \"1 2.5 -3\"\n\n\"axis\" "
                              "\"Z\"\n\"spot\" \"1 2.50 -3\"\n}\n",
                              "page.map");
    ASSERT_TRUE(map.ok) << map.error;
    const std::string asRead(map.bytes.data(), map.bytes.size());
    const vekHost::MapKey* axis = map.entities[1].keys.Find("axis");
    ASSERT_NE(axis, nullptr);
    map.MutableText(axis->value())[0] = 'z';

    vekHost::RunRecord record;
    record.entities.push_back(Entity(0, 1, "worldspawn", {0, 0, 0}));
    record.entities[0].hasOrigin = false;
    record.entities.push_back(Entity(1, 5, "omni2", {1.0f, 2.5f, -3.0f}));
    const std::string page = vekHost::RenderHtmlPage(record, map, asRead);
    const std::string keys = vekTest::PageBlock(page, "run-keys");
    for (const char c : keys)
        EXPECT_TRUE(c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
    EXPECT_EQ(keys.find('<'), std::string::npos);

    const nlohmann::json texts = nlohmann::json::parse(vekTest::PageBlock(page, "run-texts"));
    const auto name = [&texts](const char* key) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == key) return std::to_string(i);
        return std::string("?");
    };
    // The classname and a position as its floats' shortest texts are
    // shorthands; "2.50" is not the shortest text of 2.5, so it is written;
    // a blank line before "axis" is a skipped line.
    const std::string expected = name("classname") + "\t\\c\n" + name("message") +
                                 "\t\\u003c/script\\u003e\\u003cb\\u003ex\\u003c/b\\u003e \\\\ "
                                 "caf\\u00e9 \\ud83d\\udca1 \\ufffd!\n" +
                                 name("classname") + "\t\\c\n" + name("origin") + "\t\\p\n" +
                                 name("axis") + "\tZ\t1\tz\n" + name("spot") + "\t1 2.50 -3\n";
    EXPECT_EQ(keys, expected);
    const vekTest::PageColumns columns(page);
    const std::vector<double> lengths = columns.Rows("entities", "keys");
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_EQ(lengths[0] + lengths[1], static_cast<double>(keys.size()));

    // Without the copy the values are as they are now.
    const std::string now =
        vekTest::PageBlock(vekHost::RenderHtmlPage(record, map, std::string_view()), "run-keys");
    EXPECT_NE(now.find(name("axis") + "\tz\t1\n"), std::string::npos);
}

}  // namespace
