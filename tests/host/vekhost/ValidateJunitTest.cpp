// vekhost validate --junit: the file is XML that libxml2 parses, with one
// testcase per check run and a failure or skipped element where one did
// not pass, its message escaped.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "VekhostProcess.h"

namespace {

// Runs vekhost with --junit pointed into a temporary folder, then reads the report back and checks
// it together with the exit code. ReadCases walks the tree from testsuites through testsuite to
// testcase, with Named picking out elements and Attribute copying their values into a map keyed by
// testcase name. The totals on the root element come back separately, as one string. The fixture
// makes a folder for each test and removes it afterwards, so a report has to be read within the
// test that wrote it.
std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return std::string();
    std::string text(reinterpret_cast<const char*>(value));
    // xmlGetProp hands over an allocated copy that the caller must free, which is why the text is
    // copied first.
    xmlFree(value);
    return text;
}

bool Named(xmlNode* node, const char* name) {
    // The type is checked first because whitespace between elements also appears among the
    // siblings, as text nodes.
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Each testcase's name, with "pass", or the name of its one child element
// and that element's message.
struct Outcome {
    std::string status;
    std::string message;
};

// A file that does not parse gives an empty map and leaves *suiteCounts untouched, so a reused
// string still holds the previous report's totals.
std::map<std::string, Outcome> ReadCases(const std::string& path, std::string* suiteCounts) {
    std::map<std::string, Outcome> cases;
    xmlDoc* document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (document == nullptr) return cases;
    xmlNode* root = xmlDocGetRootElement(document);
    if (root != nullptr && Named(root, "testsuites")) {
        *suiteCounts = Attribute(root, "tests") + "/" + Attribute(root, "failures") + "/" + Attribute(root, "skipped");
        for (xmlNode* suite = root->children; suite != nullptr; suite = suite->next) {
            if (!Named(suite, "testsuite")) continue;
            for (xmlNode* test = suite->children; test != nullptr; test = test->next) {
                if (!Named(test, "testcase")) continue;
                Outcome outcome{"pass", ""};
                for (xmlNode* child = test->children; child != nullptr; child = child->next)
                    if (Named(child, "failure") || Named(child, "skipped"))
                        outcome = {reinterpret_cast<const char*>(child->name), Attribute(child, "message")};
                cases[Attribute(test, "name")] = outcome;
            }
        }
    }
    // The outcomes hold their own strings, so nothing in the map points into the freed tree.
    xmlFreeDoc(document);
    return cases;
}

class ValidateJunit : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the path keeps the tests of this fixture out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("vekhost-junit-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string File(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(ValidateJunit, PassingFailingAndSkippedChecksAsCiSystemsReadThem) {
    const std::string passing = File("light.xml");
    const VekhostResult light = RunVekhost({"validate", "--in-process", "--junit", passing});
    EXPECT_EQ(light.exitCode, 0) << light.out;
    std::string counts;
    std::map<std::string, Outcome> cases = ReadCases(passing, &counts);
    EXPECT_EQ(counts, "27/0/0");
    // The map is keyed by name, so 27 entries also show that no two testcases share one.
    EXPECT_EQ(cases.size(), 27u);
    // Indexing adds an empty Outcome for a missing name, so the size is checked before this, and a
    // missing case fails on its empty status.
    EXPECT_EQ(cases["world (seed 1)"].status, "pass");

    // A failure message with quotes in it comes back whole.
    const std::string shortField = File("short.xml");
    RunVekhost({"validate", SHORT_FIELD_PLUGIN_PATH, "--in-process", "--junit", shortField});
    cases = ReadCases(shortField, &counts);
    EXPECT_EQ(counts, "27/1/0");
    EXPECT_EQ(cases["text-fields"].status, "failure");
    EXPECT_EQ(cases["text-fields"].message.find("'shader' is a text parameter"), 0u) << cases["text-fields"].message;

    const std::string unloadable = File("cpp.xml");
    const VekhostResult cpp = RunVekhost({"validate", CPP_FACTORY_PLUGIN_PATH, "--junit", unloadable});
    EXPECT_EQ(cpp.exitCode, 2);
    cases = ReadCases(unloadable, &counts);
    // The totals are tests/failures/skipped: load fails and the other 26 are skipped, so none of
    // the 27 passed.
    EXPECT_EQ(counts, "27/1/26");
    EXPECT_NE(cases["load"].message.find("extern \"C\""), std::string::npos) << cases["load"].message;
    EXPECT_EQ(cases["reload-cycles"].status, "skipped");
}

TEST_F(ValidateJunit, AFileThatCannotBeWrittenIsAnError) {
    const VekhostResult run =
        RunVekhost({"validate", "--in-process", "--junit", File("no-such-folder/results.xml")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

}  // namespace
