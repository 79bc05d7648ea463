// The explorer page's data block: texts that JSON reads back whole and that
// no map text can end early, and the entities' keys as the map has them.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "mapfile/MapParser.h"
#include "vekhost/run/RunRecord.h"
#include "vekhost/run/report/HtmlReport.h"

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
        // Each byte of what is not UTF-8 becomes U+FFFD: a stray
        // continuation, an overlong '/', a surrogate, past U+10FFFF, a
        // sequence cut short by the end.
        {"a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string json = ScriptJson(cases[i].text);
        EXPECT_EQ(json, cases[i].json) << "case " << i;
        EXPECT_EQ(json.find('<'), std::string::npos) << "case " << i;
        EXPECT_TRUE(nlohmann::json::accept(json)) << "case " << i;
    }
}

// The page of a two-entity map whose texts try to leave the data block,
// after a plug-in wrote into one of its entity's values.
TEST(HtmlReport, TheDataBlockHoldsEveryKeyAsTheMapHasItAndWhatThePluginLeft) {
    vekHost::MapParseResult map = vekHost::ParseMapText(
        "{\n\"classname\" \"worldspawn\"\n\"message\" \"</script><b>x</b>\"\n}\n"
        "{\n\"classname\" \"omni2\"\n\"origin\" \"1 2 3\"\n\"axis\" \"Z\"\n}\n",
        "page.map");
    ASSERT_TRUE(map.ok) << map.error;
    const std::string asRead(map.bytes.data(), map.bytes.size());
    const vekHost::MapKey* axis = map.entities[1].keys.Find("axis");
    ASSERT_NE(axis, nullptr);
    map.MutableText(axis->value())[0] = 'z';

    vekHost::RunRecord record;
    record.mapPath = "page.map";
    record.className = "omni2";
    for (std::size_t i = 0; i < map.entities.size(); ++i) {
        vekHost::EntityRow row;
        row.mapIndex = i;
        row.line = map.entities[i].line;
        row.classname = i == 0 ? "worldspawn" : "omni2";
        row.ofClass = i == 1;
        row.hasOrigin = i == 1;
        record.entities.push_back(row);
    }
    const std::string page = vekHost::RenderHtmlPage(record, map, asRead);

    const std::string open = "<script type=\"application/json\" id=\"run-data\">";
    const std::size_t begin = page.find(open);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = page.find("</script>", begin);
    ASSERT_NE(end, std::string::npos);
    const std::string block = page.substr(begin + open.size(), end - begin - open.size());
    const nlohmann::json data = nlohmann::json::parse(block, nullptr, false);
    ASSERT_TRUE(data.is_object());
    const nlohmann::json& entities = data["entities"];
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0][9], nlohmann::json::parse(
        R"([["classname", "worldspawn", 2], ["message", "</script><b>x</b>", 3]])"));
    // The axis as the map has it, with what the plug-in left beside it;
    // the keys it left alone carry nothing more.
    EXPECT_EQ(entities[1][9], nlohmann::json::parse(
        R"([["classname", "omni2", 6], ["origin", "1 2 3", 7], ["axis", "Z", 8, "z"]])"));

    // Without the copy the values are as they are now.
    const std::string now = vekHost::RenderHtmlPage(record, map, std::string_view());
    EXPECT_NE(now.find(R"(["axis","z",8])"), std::string::npos);
}

}  // namespace
