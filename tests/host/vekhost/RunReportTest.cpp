// vekhost run on the showroom example: the report in its three forms, and
// the exit status that tells a clean plug-in from a leaking one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// Empty when libxml2 reads document as well-formed XML; otherwise its
// first error.
std::string XmlFault(const std::string& document) {
    // libxml2 keeps its last error between calls, so it is cleared first; otherwise the text
    // returned below could come from an earlier document.
    xmlResetLastError();
    // Recovery is not asked for, so a document that is not well-formed gives null instead of a
    // repaired tree. The flags stop network fetches and printing, while the error is still
    // recorded for the lookup below.
    xmlDocPtr parsed =
        xmlReadMemory(document.data(), static_cast<int>(document.size()), "plan.svg", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (parsed != nullptr) {
        xmlFreeDoc(parsed);
        return std::string();
    }
    // The error stays libxml2's own, so its text is copied into the returned string. The fixed
    // text covers a failure without a message, which must not come back empty, since empty means
    // well-formed.
    const xmlError* error = xmlGetLastError();
    return error != nullptr && error->message != nullptr ? error->message : "not well-formed";
}

// The options follow the shared arguments: {"--json", "--frames", "3"} runs the map with --params
// showroom.params --json --frames 3. An empty list gives the plain text report.
VekhostResult RunShowroom(std::vector<std::string> options) {
    std::vector<std::string> arguments = {"run", ExamplePath("showroom.map"), "--params",
                                          ExamplePath("showroom.params")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunVekhost(arguments);
}

// Column gaps are matched as " +", so widths may change, and a leading "\n" ties a row's number to
// the start of its line.
TEST(RunReport, TextShowsConsoleProjectorsLightsBrushModelsAndTheTracker) {
    const VekhostResult run = RunShowroom({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(" 8: style = 2\n"));  // PrintParams, captured
    // Entities count from 0. The five taken are 1, 2, 3, 4 and 6, leaving out 0 and the "light" at
    // 5.
    EXPECT_THAT(run.out, HasSubstr("class     omni2: 5 of 7 map entities"));
    EXPECT_THAT(run.out, HasSubstr("projectors (5)"));
    // Entity 1 projects along x (the map's x too), kind 3 for style 2, with the file's
    // shader and color, then the plug-in's constant arguments.
    EXPECT_THAT(run.out, ContainsRegex(
                             "\n  1 +19 +-256 128 96 +1 0 0 +1 0 0 +3 +lamp_glow \\(0x[0-9A-F]+\\) "
                             "+0xFFFFDCAA +256 +192 +0 +-1 -1 28 0\n"));
    EXPECT_THAT(run.out, HasSubstr("omni lights (5)"));
    EXPECT_THAT(run.out, ContainsRegex("\n  4 +46 +-128 -320 64 +256 +0xFFFFBE78 +0xFF181420 "));
    // Brush models 1 and 2 are drawn once each in this run; the three-frame run below counts 3 for
    // each.
    EXPECT_THAT(run.out, ContainsRegex("\n  \\*1 +1\n"));
    EXPECT_THAT(run.out, ContainsRegex("\n  \\*2 +1\n"));
    // One shader serves all five projectors, and it must be destroyed again before the run ends.
    EXPECT_THAT(run.out, HasSubstr("shaders: 1 created, 1 destroyed, 0 live"));
    EXPECT_THAT(run.out, HasSubstr("0 live, 0 bad frees"));
    EXPECT_THAT(run.out, HasSubstr("result: clean\n"));
}

TEST(RunReport, JsonHoldsTheSameRecordsForEveryFrame) {
    const VekhostResult run = RunShowroom({"--json", "--frames", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole of standard output is parsed, so any other text printed beside the JSON fails the
    // test.
    const nlohmann::json report = nlohmann::json::parse(run.out);

    EXPECT_EQ(report["module"], "showroom");
    ASSERT_EQ(report["entities"].size(), 5u);
    for (const auto& entity : report["entities"]) EXPECT_NE(entity["index"], 5);  // the "light"
    // The class is matched without regard to case, yet the report keeps the map's own spelling.
    EXPECT_EQ(report["entities"][2]["classname"], "OMNI2");

    const auto& projectors = report["projectors"];
    // Stops the test on a wrong count, because the checks below index into the array.
    ASSERT_EQ(projectors.size(), 5u);
    EXPECT_EQ(projectors[0]["entity"], 1);
    EXPECT_EQ(projectors[0]["axis"], nlohmann::json::parse("[1.0, 0.0, 0.0]"));
    // The plug-in's y and z are swapped against the map's: the key "y" becomes 0 0 1 here, while
    // mapAxis below gives 0 1 0.
    EXPECT_EQ(projectors[1]["axis"], nlohmann::json::parse("[0.0, 0.0, 1.0]"));  // "y"
    EXPECT_EQ(projectors[2]["axis"], nlohmann::json::parse("[0.0, 1.0, 0.0]"));  // "Z"
    EXPECT_EQ(projectors[3]["axis"], nlohmann::json::parse("[0.0, 1.0, 0.0]"));  // no key
    // The same in the map's frame: x east, y north, z and no key up.
    EXPECT_EQ(projectors[0]["mapAxis"], nlohmann::json::parse("[1.0, 0.0, 0.0]"));
    EXPECT_EQ(projectors[1]["mapAxis"], nlohmann::json::parse("[0.0, 1.0, 0.0]"));
    EXPECT_EQ(projectors[2]["mapAxis"], nlohmann::json::parse("[0.0, 0.0, 1.0]"));
    EXPECT_EQ(projectors[3]["mapAxis"], nlohmann::json::parse("[0.0, 0.0, 1.0]"));
    EXPECT_EQ(projectors[0]["shader"]["name"], "lamp_glow");
    EXPECT_EQ(projectors[0]["color"], "0xFFFFDCAA");
    EXPECT_EQ(projectors[0]["angle"], 0.0);
    EXPECT_EQ(projectors[0]["args9to12"], nlohmann::json::parse("[-1, -1, 28, 0]"));
    EXPECT_EQ(projectors[0]["position"], nlohmann::json::parse("[-256.0, 128.0, 96.0]"));

    ASSERT_EQ(report["lights"].size(), 5u);
    // A position in the list is not an entity number: the fifth light belongs to entity 6.
    EXPECT_EQ(report["lights"][4]["entity"], 6);
    EXPECT_EQ(report["lights"][4]["diffuse"], "0xFFFFBE78");

    // 3 frames of 5 entities; 3 of them have no brush model.
    EXPECT_EQ(report["brushModels"]["draws"], 15);
    // Requests do not grow with the frames: 5 entities make 5 requests over 3 frames, while the
    // draws reach 15.
    EXPECT_EQ(report["projectorRequests"], 5);
    EXPECT_EQ(report["lightRequests"], 5);
    // JSON arrays compare in order, so 1, -1, 2 is part of what is expected. Model -1 stands for
    // no brush model: 3 entities in 3 frames make 9, and 3 + 9 + 3 gives the 15 draws above.
    EXPECT_EQ(report["brushModels"]["byModel"],
              nlohmann::json::parse(
                  R"([{"model":1,"draws":3},{"model":-1,"draws":9},{"model":2,"draws":3}])"));
    EXPECT_EQ(report["shaders"]["live"], 0);
    EXPECT_EQ(report["leakTracker"]["clean"], true);
    EXPECT_EQ(report["clean"], true);
    EXPECT_EQ(report["problems"].size(), 0u);
}

// The map's Version line in both forms; a map without one says so.
TEST(RunReport, MapVersionInTextAndJson) {
    TempDir dir;
    const std::string map = dir.Path("v.map");
    TempDir::Write(map, "Version 2\n{\n\"classname\" \"worldspawn\"\n}\n");
    EXPECT_THAT(RunVekhost({"run", map}).out, ::testing::HasSubstr("\n  version   2\n"));
    EXPECT_EQ(nlohmann::json::parse(RunVekhost({"run", map, "--json"}).out).at("mapVersion"), 2);
    // The same path now holds a map without the line. The text then says "none", while the JSON
    // keeps a number, 0.
    TempDir::Write(map, "{\n\"classname\" \"worldspawn\"\n}\n");
    EXPECT_THAT(RunVekhost({"run", map}).out, ::testing::HasSubstr("\n  version   none\n"));
    EXPECT_EQ(nlohmann::json::parse(RunVekhost({"run", map, "--json"}).out).at("mapVersion"), 0);
}

// Small fixtures of each form real editors and compilers write, lights of
// the class among world brushes so that the reach is solved: each runs
// clean with all three outputs, and they are well-formed.
TEST(RunReport, EveryFormRunsWithPlanPageAndJson) {
    // Six planes, each given by three points, bound a box of 256 by 256 by 128. Two texture names
    // begin with the brace that also opens a block, one line ends in a comment where its numbers
    // would stand, and one has bracketed texture axes.
    const std::string room =
        "( 256 256 0 ) ( 256 0 0 ) ( 256 0 128 ) {trigger 0 0 0 1 1\n"
        "( 0 0 128 ) ( 0 0 0 ) ( 0 256 0 ) {trigger 0 0 0 1 1\n"
        "( 0 256 128 ) ( 0 256 0 ) ( 256 256 0 ) wall ; a comment\n"
        "( 256 0 0 ) ( 0 0 0 ) ( 0 0 128 ) wall [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n"
        "( 256 0 128 ) ( 0 0 128 ) ( 0 256 128 ) wall 0 0 0 1 1\n"
        "( 0 256 0 ) ( 0 0 0 ) ( 256 0 0 ) wall 0 0 0 1 1\n";
    const std::string plane = " ( ( 1 0 0 ) ( 0 1 0 ) ) \"textures/a\" 0 0 0\n";
    // Here a plane is a normal and a distance: six of them, each 8 units from the origin, make a
    // cube of side 16.
    const std::string brushDef3 = "{\nbrushDef3\n{\n( 1 0 0 -8 )" + plane + "( -1 0 0 -8 )" +
                                  plane + "( 0 1 0 -8 )" + plane + "( 0 -1 0 -8 )" + plane +
                                  "( 0 0 1 -8 )" + plane + "( 0 0 -1 -8 )" + plane + "}\n}\n";
    const std::string light = "{\n\"classname\" \"omni2\"\n\"origin\" \"300 64 64\"\n}\n";
    // The map is a std::string because the last form holds NUL bytes, which would end a C string
    // early.
    const struct {
        const char* what;
        std::string map;
    } forms[] = {
        {"classic and Valve 220 with brace textures and ';' comments",
         "; saved by an editor\n{\n\"classname\" \"worldspawn\"\n{\n" + room + "}\n}\n" + light},
        {"Version 2 with brushDef3 at an origin",
         "Version 2\n{\n\"classname\" \"worldspawn\"\n" + brushDef3 +
             "}\n{\n\"classname\" \"func_static\"\n\"origin\" \"64 0 0\"\n" + brushDef3 + "}\n" +
             light},
        {"CR LF lines", "{\r\n\"classname\" \"worldspawn\"\r\n}\r\n" + light},
        {"an entity lump with its padding", light + std::string(3, '\0')},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        TempDir dir;
        const std::string map = dir.Path("form.map");
        TempDir::Write(map, form.map);
        const VekhostResult run =
            RunVekhost({"run", map, "--set", "diffuse=255 255 255 255", "--svg",
                        dir.Path("plan.svg"), "--html", dir.Path("page.html"), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(XmlFault(TempDir::Read(dir.Path("plan.svg"))), "");
        const nlohmann::json report = nlohmann::json::parse(run.out);
        EXPECT_EQ(report.at("lights").size(), 1u);
        // A brush that was passed over would be counted here. The last two forms hold no brushes.
        EXPECT_EQ(report.at("geometry").at("skippedBrushes"), 0);
        // Only the closing tag is looked for, as HTML need not be well-formed XML.
        EXPECT_THAT(TempDir::Read(dir.Path("page.html")), HasSubstr("</html>"));
    }
}

TEST(RunReport, SvgPlanIsWellFormedWithEveryEntityAndEscapedTexts) {
    TempDir dir;
    const std::string plan = dir.Path("plan.svg");
    VekhostResult run = RunShowroom({"--svg", plan});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string svg = TempDir::Read(plan);
    EXPECT_EQ(XmlFault(svg), "");
    EXPECT_THAT(svg, HasSubstr("viewBox=\""));
    // The plan also labels entities outside the class, such as this one.
    EXPECT_THAT(svg, HasSubstr(">#5 light</text>"));
    EXPECT_THAT(svg, HasSubstr(">#3 OMNI2</text>"));

    // Map texts are the author's: markup characters, control and non-UTF-8
    // bytes in a class name must not break the document.
    const std::string map = dir.Path("odd.map");
    // Escaping markup is not enough for this name: XML 1.0 forbids byte 01 even as a character
    // reference, and ff never occurs in UTF-8. A hex escape takes in every hex digit after it, so
    // mind what follows one when editing.
    TempDir::Write(map, "{\n\"classname\" \"a<b>&c'\x01\xff\"\n\"origin\" \"1 2 3\"\n}\n"
                        "{\n\"classname\" \"omni2\"\n\"origin\" \"-5 5 0\"\n}\n");
    run = RunVekhost({"run", map, "--svg", plan});
    // The plan's path is used twice, so a failed run must stop here, or the first plan could be
    // read again and pass.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    svg = TempDir::Read(plan);
    EXPECT_EQ(XmlFault(svg), "");
    // Only the markup characters have a fixed spelling here; the other odd bytes just have to
    // leave the document well-formed.
    EXPECT_THAT(svg, HasSubstr("a&lt;b&gt;&amp;"));
}

TEST(RunReport, LeakingPluginFailsTheRunAndNamesTheBlocks) {
    const VekhostResult run = RunShowroom({"--plugin", LEAKY_PLUGIN_PATH});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.out, HasSubstr("result: FAILED: 5 tracked blocks never freed"));
    // "[^\n]*" keeps the match on one line, so the address and the source place belong to the same
    // block.
    EXPECT_THAT(run.out, ContainsRegex("live 0x[0-9a-fA-F]+ [^\n]*LeakyPlugin\\.cpp:[0-9]+"));
    EXPECT_THAT(run.out, Not(HasSubstr("result: clean")));
}

}  // namespace
