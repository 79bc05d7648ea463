// What run says of a plug-in's faults, one seeded-fault plug-in for each:
// a call that threw, a CreateCustomStatic that overrides nothing, a value
// that overran other parameters, a reference never given back, and a call
// that does not return within --timeout-ms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "VekhostProcess.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// g++'s table has two destructor entries where Microsoft's has one.
#if defined(_MSC_VER)
constexpr int kCreateCustomStaticSlot = 29;
#else
constexpr int kCreateCustomStaticSlot = 30;
#endif

std::string FaultPlugin(const std::string& fault) {
    return std::string(FAULT_PLUGIN_DIR) + "/" + FAULT_PLUGIN_PREFIX + fault + FAULT_PLUGIN_SUFFIX;
}

TEST(RunFaults, EachFaultIsNamedWithItsExitStatus) {
    const std::string longLabel(50, 'x');
    struct Case {
        const char* what;
        const char* fault;
        std::vector<std::string> options;
        int exitCode;
        std::string out;  // a part of the report, or "" for none looked for
        std::string err;  // a part of stderr, or "" for none looked for
    };
    const Case cases[] = {
        {"an exception on the 6th draw",
         "throw_on_draw_6",
         {"--frames", "8"},
         1,
         "\nresult: FAILED: the event routine of entity 0 threw during draw 6: std::runtime_error: "
         "the 6th draw; "
         "1 more call threw\n",
         ""},
        {"drawn five times, it never throws",
         "throw_on_draw_6",
         {"--frames", "5"},
         0,
         "\nresult: clean\n",
         ""},
        {"the factory throws",
         "factory_throws",
         {},
         1,
         "\nresult: FAILED: CreateObjClass threw: std::logic_error: no lamp today\n",
         ""},
        // Every entity fails for a reason in the plug-in, not in the map.
        {"CreateCustomStatic overrides nothing",
         "static_wrong_signature",
         {},
         1,
         "\nresult: FAILED: CreateCustomStatic failed for 2 of 2 entities: slot " +
             std::to_string(kCreateCustomStaticSlot) +
             " of the class's table holds vekCustomClass::CreateCustomStatic",
         "vekhost: warning: CreateCustomStatic failed for 2 of 2 entities (entity 0 first, with "
         "0x80004005); "
         "slot " +
             std::to_string(kCreateCustomStaticSlot) +
             " of the class's table holds vekCustomClass::CreateCustomStatic, the SDK's own, which "
             "fails every "
             "entity: the class's CreateCustomStatic overrides nothing (declare it long "
             "CreateCustomStatic(vekQEntityRef* entity, void* keySource) override)\n"},
        {"a text longer than its field",
         "text_field_32",
         {"--set", "label=" + longLabel, "--set", "glow=2"},
         1,
         "\nresult: FAILED: --set label=" + longLabel +
             ": the value written into 'label' changed 'glow' and 'seed' as well: the field bound "
             "to 'label' is "
             "smaller than the value (the field of a text parameter must hold 64 bytes)\n",
         ""},
        {"a text that fits its field",
         "text_field_32",
         {"--set", "label=" + std::string(31, 'x')},
         0,
         "\nresult: clean\n",
         ""},
        {"an AddRef without Release",
         "addref_no_release",
         {},
         1,
         "\nresult: FAILED: the class's reference count is 1 after the run, where it must be back "
         "at 0: an AddRef "
         "without its Release; 1 shader still live\n",
         ""},
    };
    TempDir dir;
    const std::string map = dir.Path("two.map");
    TempDir::Write(map, "{\n\"classname\" \"omni2\"\n\"origin\" \"1 2 3\"\n}\n"
                        "{\n\"classname\" \"omni2\"\n\"origin\" \"4 5 6\"\n}\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {
            "run", map, "--plugin", FaultPlugin(c.fault), "--autosave", dir.Path("omni2.txt")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const VekhostResult run = RunVekhost(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_THAT(run.out, HasSubstr(c.out)) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.err)) << run.out;
        EXPECT_THAT(run.err, Not(HasSubstr("internal error")));
        if (c.err.empty()) {
            EXPECT_THAT(run.err, Not(HasSubstr("CreateCustomStatic failed")));
        }
    }
}

TEST(RunFaults, TimeoutEndsAHungCallNamingIt) {
    TempDir dir;
    const std::string empty = dir.Path("empty.map");
    TempDir::Write(empty, "");
    // BrokenPlugin's Backup never returns.
    const VekhostResult hung = RunVekhost({"run", empty, "--plugin", BROKEN_PLUGIN_PATH, "--backup",
                                           "--timeout-ms", "200", "--autosave", dir.Path("b.txt")});
    EXPECT_EQ(hung.exitCode, 2);
    EXPECT_THAT(hung.err,
                HasSubstr("vekhost: Backup did not return within 200 ms (--timeout-ms); the run is "
                          "stopped without a report\n"));
    EXPECT_EQ(hung.out, "");
    // Calls that return in time are left alone, however many there are.
    const VekhostResult quick =
        RunVekhost({"run", ExamplePath("showroom.map"), "--frames", "200", "--timeout-ms", "1000",
                    "--autosave", dir.Path("c.txt")});
    EXPECT_EQ(quick.exitCode, 0) << quick.err;
    EXPECT_THAT(quick.out, HasSubstr("\nresult: clean\n"));
}

}  // namespace
