// What a check came to, as people and CI systems read it: PASS, FAIL,
// SKIP, CRASH and TIMEOUT in the text lines and the closing count, and the
// --junit file, which libxml2 parses, with a failure, error or skipped
// element where a check did not pass; then the choice of checks by
// --include and --exclude, and the scratch files --keep keeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "VekhostProcess.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return std::string();
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool Named(xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Each testcase's name, with "pass", or the name of its one child element,
// that element's type and its message.
struct Outcome {
    std::string element;
    std::string type;
    std::string message;
};

// The cases by name; *suiteCounts the root's "tests/failures/errors/skipped".
std::map<std::string, Outcome> ReadCases(const std::string& path, std::string* suiteCounts) {
    std::map<std::string, Outcome> cases;
    xmlDoc* document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (document == nullptr) return cases;
    xmlNode* root = xmlDocGetRootElement(document);
    if (root != nullptr && Named(root, "testsuites")) {
        *suiteCounts = Attribute(root, "tests") + "/" + Attribute(root, "failures") + "/" +
                       Attribute(root, "errors") + "/" + Attribute(root, "skipped");
        for (xmlNode* suite = root->children; suite != nullptr; suite = suite->next) {
            if (!Named(suite, "testsuite")) continue;
            for (xmlNode* test = suite->children; test != nullptr; test = test->next) {
                if (!Named(test, "testcase")) continue;
                Outcome outcome{"pass", "", ""};
                for (xmlNode* child = test->children; child != nullptr; child = child->next)
                    if (Named(child, "failure") || Named(child, "error") || Named(child, "skipped"))
                        outcome = {reinterpret_cast<const char*>(child->name),
                                   Attribute(child, "type"), Attribute(child, "message")};
                cases[Attribute(test, "name")] = outcome;
            }
        }
    }
    xmlFreeDoc(document);
    return cases;
}

// The "WORD name" of each result line, in order: the line up to its ": "
// or its " (seed".
std::vector<std::string> ResultLines(const std::string& out) {
    static const char* const kWords[] = {"PASS ", "FAIL ", "SKIP ", "CRASH ", "TIMEOUT "};
    std::vector<std::string> lines;
    std::istringstream text(out);
    std::string line;
    while (std::getline(text, line)) {
        bool result = false;
        for (const char* word : kWords) result = result || line.rfind(word, 0) == 0;
        if (!result) continue;
        lines.push_back(line.substr(0, std::min(line.find(": "), line.find(" ("))));
    }
    return lines;
}

class ValidateStatus : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("vekhost-status-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string File(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(ValidateStatus, EachStatusHasItsWordItsCountAndItsJunitElement) {
    // One validate run per plug-in, read as text and as JUnit.
    struct Run {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        const char* summary;      // the closing line
        const char* junitCounts;  // tests/failures/errors/skipped
    };
    const Run runs[] = {
        {"light", {"validate"}, 0, "27 passed, 0 failed", "27/0/0/0"},
        {"short field",
         {"validate", SHORT_FIELD_PLUGIN_PATH},
         1,
         "26 passed, 1 failed",
         "27/1/0/0"},
        // It crashes at its first entity and hangs in Save.
        {"broken",
         {"validate", BROKEN_PLUGIN_PATH, "--timeout-ms", "3000"},
         1,
         "18 passed, 0 failed, 8 crashed, 1 timed out",
         "27/0/9/0"},
        {"factory null",
         {"validate", FaultPluginPath("factory_null")},
         2,
         "1 passed, 1 failed, 25 skipped",
         "27/1/0/25"},
    };
    struct Row {
        const char* run;
        const char* testcase;  // its name in both
        const char* word;      // the text line's first word
        const char* element;   // JUnit's, "pass" for none
        const char* type;      // the element's type attribute
        const char* message;   // a regex, of the text line's rest and the JUnit message alike
    };
    const Row rows[] = {
        {"light", "world (seed 1)", "PASS", "pass", "", ""},
        {"short field", "text-fields", "FAIL", "failure", "", "^'shader' is a text parameter"},
        {"broken", "create-twice", "PASS", "pass", "", ""},
        // A sanitizer build turns the crash into an abort of its own.
        {"broken", "world (seed 1)", "CRASH", "error", "crash",
         "^killed by signal [0-9]+ \\((SIGSEGV|SIGABRT)\\)$"},
        {"broken", "custom-static", "CRASH", "error", "crash", "^killed by signal"},
        {"broken", "save-backup (seed 1)", "TIMEOUT", "error", "timeout",
         "^timed out after 3000 ms$"},
        {"factory null", "factory", "FAIL", "failure", "", "^CreateObjClass returned null$"},
        {"factory null", "binary-interface", "SKIP", "skipped", "",
         "^not run: the plug-in failed the factory check$"},
    };
    std::map<std::string, VekhostResult> outputs;
    std::map<std::string, std::map<std::string, Outcome>> junit;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const std::string xml = File(std::string(run.what) + ".xml");
        std::vector<std::string> arguments = run.arguments;
        arguments.insert(arguments.end(), {"--junit", xml});
        const VekhostResult result = RunVekhost(arguments);
        EXPECT_EQ(result.exitCode, run.exitCode) << result.out << result.err;
        EXPECT_THAT(result.out, EndsWith("\n" + std::string(run.summary) + "\n")) << result.out;
        std::string counts;
        junit[run.what] = ReadCases(xml, &counts);
        EXPECT_EQ(counts, run.junitCounts);
        outputs[run.what] = result;
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.run) + ": " + row.testcase);
        const std::string& out = outputs[row.run].out;
        const std::string start = "\n" + std::string(row.word) + " " + row.testcase;
        const std::size_t at = out.find(start);
        ASSERT_NE(at, std::string::npos) << out;
        const std::size_t end = out.find('\n', at + 1);
        std::string rest = out.substr(at + start.size(), end - at - start.size());
        if (rest.compare(0, 2, ": ") == 0) rest.erase(0, 2);
        const Outcome& outcome = junit[row.run][row.testcase];
        EXPECT_EQ(outcome.element, row.element);
        EXPECT_EQ(outcome.type, row.type);
        EXPECT_EQ(outcome.message, std::string(row.element) == "pass" ? "" : rest);
        if (*row.message != '\0') {
            EXPECT_THAT(rest, ContainsRegex(row.message));
        }
    }

    // JSON names the same statuses and counts them apart.
    const VekhostResult json =
        RunVekhost({"validate", BROKEN_PLUGIN_PATH, "--timeout-ms", "3000", "--json"});
    EXPECT_EQ(json.exitCode, 1);
    const nlohmann::json report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["passed"], 18);
    EXPECT_EQ(report["failed"], 0);
    EXPECT_EQ(report["crashed"], 8);
    EXPECT_EQ(report["timedOut"], 1);
    std::map<std::string, std::string> statuses;
    for (const auto& check : report["checks"]) statuses[check["name"]] = check["status"];
    EXPECT_EQ(statuses["world"], "crash");
    EXPECT_EQ(statuses["save-backup"], "timeout");
    EXPECT_EQ(statuses["create-twice"], "pass");
}

TEST_F(ValidateStatus, AJunitMessageWithQuotesComesBackWholeAndAnUnwritableFileIsAnError) {
    const std::string shortField = File("short.xml");
    RunVekhost({"validate", SHORT_FIELD_PLUGIN_PATH, "--in-process", "--junit", shortField});
    std::string counts;
    std::map<std::string, Outcome> cases = ReadCases(shortField, &counts);
    EXPECT_THAT(cases["text-fields"].message, HasSubstr("changed 'color' and 'radius'"));

    const std::string unloadable = File("cpp.xml");
    const VekhostResult cpp =
        RunVekhost({"validate", CPP_FACTORY_PLUGIN_PATH, "--junit", unloadable});
    EXPECT_EQ(cpp.exitCode, 2);
    cases = ReadCases(unloadable, &counts);
    EXPECT_EQ(counts, "27/1/0/26");
    EXPECT_NE(cases["load"].message.find("extern \"C\""), std::string::npos)
        << cases["load"].message;

    const VekhostResult run =
        RunVekhost({"validate", "--in-process", "--junit", File("no-such-folder/results.xml")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

TEST_F(ValidateStatus, IncludeAndExcludeChooseTheChecksAndABadPatternIsAUsageError) {
    const std::vector<std::string> chosen = {"validate",    "--in-process", "--include",
                                             "save-*,load", "--include",    "w?rld",
                                             "--exclude",   "save-backup"};
    const VekhostResult run = RunVekhost(chosen);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ResultLines(run.out),
              (std::vector<std::string>{"PASS load", "PASS save-bytes", "PASS world"}));
    EXPECT_THAT(run.out, EndsWith("\n3 passed, 0 failed\n"));

    // Under --verbose the checks left out are listed, and counted, as skipped.
    std::vector<std::string> verbose = chosen;
    verbose.push_back("--verbose");
    const VekhostResult told = RunVekhost(verbose);
    EXPECT_THAT(told.out, HasSubstr("\nSKIP save-backup: left out by --include or --exclude\n"));
    EXPECT_THAT(told.out, EndsWith("\n3 passed, 0 failed, 24 skipped\n"));

    // A failing check left out is not run: the plug-in passes what is left.
    const VekhostResult around = RunVekhost(
        {"validate", SHORT_FIELD_PLUGIN_PATH, "--in-process", "--exclude", "text-fields"});
    EXPECT_EQ(around.exitCode, 0) << around.out;
    EXPECT_THAT(around.out, Not(HasSubstr("text-fields")));

    struct Refused {
        std::vector<std::string> options;
        const char* error;
    };
    const Refused refused[] = {
        {{"--include", "wrold"},
         "vekhost: validate: --include 'wrold' names no check (did you mean world?)\n"},
        {{"--exclude", "load,save-bytse"},
         "vekhost: validate: --exclude 'save-bytse' names no check (did you mean save-bytes?)\n"},
        {{"--exclude", "*"}, "vekhost: validate: --exclude leaves out every check\n"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.error);
        std::vector<std::string> arguments = {"validate", "--list"};
        arguments.insert(arguments.end(), r.options.begin(), r.options.end());
        const VekhostResult bad = RunVekhost(arguments);
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(bad.err, std::string(r.error) + "try 'vekhost validate --help'\n");
    }
}

TEST_F(ValidateStatus, KeepKeepsTheScratchFilesOfEachCheckThatDidNotPass) {
    const std::string kept = File("kept");
    const VekhostResult run = RunVekhost({"validate", FaultPluginPath("save_empty_plain"),
                                          "--include", "load,save-bytes", "--keep", kept});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    const std::string folder = kept + "/save-bytes";
    EXPECT_THAT(
        run.out,
        ContainsRegex("\nFAIL save-bytes: autosave line [0-9]+ reads 'vekcheck_string_empty = ' "
                      "[^\n]*; its scratch files are kept in " +
                      folder + "\n"));
    // The file Save wrote and the one it should have written, side by side.
    const auto read = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    EXPECT_THAT(read(folder + "/vekcheck-autosave.txt"), HasSubstr("\nvekcheck_string_empty = "));
    EXPECT_THAT(read(folder + "/vekcheck-autosave.expected.txt"),
                HasSubstr("\n//vekcheck_string_empty = "));
    // Only what did not pass is kept.
    EXPECT_FALSE(std::filesystem::exists(kept + "/load"));

    // A second run puts its own files in place of the first's.
    std::ofstream(folder + "/stale") << "from before\n";
    RunVekhost({"validate", FaultPluginPath("save_empty_plain"), "--include", "save-bytes",
                "--keep", kept});
    EXPECT_TRUE(std::filesystem::exists(folder + "/vekcheck-autosave.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/stale"));
}

// --keep writes only into a folder of its own: never among the user's files,
// and inside its folder over nothing it did not keep there.
TEST_F(ValidateStatus, KeepNeverReplacesAFileItDidNotKeep) {
    const std::string users = File("work");
    std::filesystem::create_directories(users + "/save-bytes");
    std::ofstream(users + "/save-bytes/level1.map") << "{ }\n";
    const std::vector<std::string> failing = {"validate", FaultPluginPath("save_empty_plain"),
                                              "--include", "save-bytes", "--keep"};
    const auto with = [&failing](const std::string& keep) {
        std::vector<std::string> arguments = failing;
        arguments.push_back(keep);
        return arguments;
    };
    for (const std::string& keep : {users, std::string("/")}) {
        SCOPED_TRACE(keep);
        const bool rootHadIt = std::filesystem::exists("/save-bytes");
        const VekhostResult refused = RunVekhost(with(keep));
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_THAT(refused.err,
                    HasSubstr("--keep " + keep + ": holds files that validate did not keep there"));
        EXPECT_EQ(std::filesystem::exists("/save-bytes"), rootHadIt);
        EXPECT_FALSE(std::filesystem::exists("/" + std::string(".vekhost-kept")));
    }
    EXPECT_TRUE(std::filesystem::exists(users + "/save-bytes/level1.map"));
    EXPECT_FALSE(std::filesystem::exists(users + "/.vekhost-kept"));

    // Its own folder, where the user made a folder, and a link to one, under
    // a check's name: both stay, and the check says its files were not kept.
    const std::string kept = File("kept");
    ASSERT_EQ(RunVekhost(with(kept)).exitCode, 1);
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder");
        std::filesystem::remove_all(kept + "/save-bytes");
        if (link) {
            std::filesystem::create_directory_symlink(users + "/save-bytes", kept + "/save-bytes");
        } else {
            std::filesystem::create_directory(kept + "/save-bytes");
            std::ofstream(kept + "/save-bytes/level1.map") << "{ }\n";
        }
        const VekhostResult run = RunVekhost(with(kept));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.out, HasSubstr("its scratch files could not be kept: " + kept +
                                       "/save-bytes is not a folder validate kept\n"));
        EXPECT_TRUE(std::filesystem::exists(kept + "/save-bytes/level1.map"));
    }
    EXPECT_TRUE(std::filesystem::exists(users + "/save-bytes/level1.map"));
}

// Refused at once, before a check runs: a FIFO would hold the loader or the
// writer for ever, and a JUnit report over the plug-in would replace it.
TEST_F(ValidateStatus, APluginOrJunitThatWouldBlockOrBeReplacedIsRefused) {
    const std::string fifo = File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plugin = File("plugin.so");
    std::filesystem::copy_file(FaultPluginPath("dynamic_ok"), plugin);
    const std::string before = [&plugin] {
        std::ifstream file(plugin, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    // Parts around the paths, which a long path has cut in the middle.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> says;
    } cases[] = {
        {{"validate", fifo}, {"validate: ", "/fifo", ": is not a regular file\n"}},
        {{"validate", plugin, "--junit", fifo},
         {"validate: --junit ", "/fifo", ": is not a regular file or a terminal"}},
        {{"validate", plugin, "--junit", plugin},
         {"validate: --junit ", "/plugin.so", ": is the plug-in ",
          "; an output never replaces an input"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const VekhostResult run = RunVekhost(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        for (const std::string& part : c.says) EXPECT_THAT(run.err, HasSubstr(part));
    }
    std::ifstream file(plugin, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
              before);
}

}  // namespace
