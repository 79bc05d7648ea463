// What the driver reads from a binary before loading it: the format, the
// layout its export names show, and those names as member functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "binary/BinaryExports.h"
#include "driver/TableExports.h"

namespace {

using vekDriver::PluginAbi;

TEST(BinaryExports, TheExportNamesTellTheLayout) {
    struct Case {
        std::vector<std::string> names;
        PluginAbi abi;
    };
    const Case cases[] = {
        {{"CreateObjClass", "?AddRef@vekObjClass@@UAEXXZ", "??_7vekObjClass@@6B@"},
         PluginAbi::kMsvc},
        {{"CreateObjClass", "_ZN11vekObjClass6AddRefEv", "_ZTV11vekObjClass"}, PluginAbi::kGnu},
        // A table name wins over any other name.
        {{"_ZN3odd1fEv", "??_7vekObjClass@@6B@"}, PluginAbi::kMsvc},
        {{"?f@odd@@QAEXXZ", "_ZTV11vekObjClass"}, PluginAbi::kGnu},
        {{"?f@odd@@QAEXXZ"}, PluginAbi::kMsvc},
        {{"_ZN3odd1fEv"}, PluginAbi::kGnu},
        // Only the factory: the engine's own layout, the one it can use.
        {{"CreateObjClass"}, PluginAbi::kMsvc},
        {{}, PluginAbi::kMsvc},
    };
    for (const Case& row : cases) {
        std::string reason;
        // back() on an empty vector is undefined, and the last row has no names, so that row is
        // traced as "(none)".
        SCOPED_TRACE(row.names.empty() ? "(none)" : row.names.back());
        EXPECT_EQ(vekDriver::AbiFromExports(row.names, &reason), row.abi);
        // The reason is owed for each answer, the fallback for an empty list included. The string
        // is new in each round, so a text left by an earlier row cannot satisfy the check.
        EXPECT_FALSE(reason.empty());
    }
}

TEST(BinaryExports, AnElfPluginIsGnuAndAnythingElseNoDll) {
    vekDriver::BinaryFacts facts;
    std::string error;
    // This has to be an ASSERT: the checks below read what the call filled in and would only add
    // noise after a failed read.
    ASSERT_TRUE(vekDriver::ReadBinaryFacts(CUS_OMNI2_PATH, &facts, &error)) << error;
#if defined(_WIN32)
    EXPECT_EQ(facts.format, vekDriver::BinaryFormat::kPe);
    EXPECT_EQ(facts.peMachine, 0x14C);
    EXPECT_EQ(facts.peMagic, 0x10B);
    EXPECT_TRUE(facts.peIsDll);
    EXPECT_FALSE(facts.exportNames.empty());
    // What --ship reads: the engine DLLs it imports, and the build mark of
    // vek_add_plugin (this build defines NDEBUG).
    for (const char* dll : {"nyKernel.dll", "nyMemLeak.dll", "nysh.dll", "nyWorld.dll"})
        EXPECT_NE(std::find(facts.importDlls.begin(), facts.importDlls.end(), dll),
                  facts.importDlls.end())
            << dll;
    EXPECT_EQ(facts.buildMark, "vekSDK build: release");
#else
    EXPECT_EQ(facts.format, vekDriver::BinaryFormat::kElf);
    // Its dynamic symbols: the factory and the classes' tables, nothing
    // it keeps to itself.
    for (const char* name : {"CreateObjClass", "_ZTV13vekOmni2Class", "_ZTV14vekCustomClass"})
        EXPECT_NE(std::find(facts.exportNames.begin(), facts.exportNames.end(), name),
                  facts.exportNames.end())
            << name;
    EXPECT_EQ(std::find(facts.exportNames.begin(), facts.exportNames.end(), "Omni2EntityCallback"),
              facts.exportNames.end());
#endif
    EXPECT_EQ(facts.abi, PluginAbi::kGnu);  // g++ built it, for either target
    // A path that cannot be opened is reported by the return value. The same facts object is
    // passed again, still holding the plug-in's results, so it has to come after the checks on
    // them.
    EXPECT_FALSE(vekDriver::ReadBinaryFacts("no-such-plugin.bin", &facts, &error));
}

// Both decorations must read back as the same text: in _ZN14vekModuleClass8GetParamEPc the 14 and
// the 8 are name lengths and Pc is char*, which gives vekModuleClass::GetParam(char*). Destructors
// count as members, and g++'s D0 and D1 stay apart through their suffix because they are separate
// functions. Constructors, class tables and undecorated names are refused.
TEST(BinaryExports, ExportNamesReadBackAsMembers) {
    struct Case {
        const char* exported;
        const char* readable;  // null: not a member function
    };
    const Case cases[] = {
        {"?GetParam@vekModuleClass@@UAEPAVvekParam@@PAD@Z", "vekModuleClass::GetParam(char*)"},
        {"?GetParam@vekModuleClass@@UAEPAVvekParam@@H@Z", "vekModuleClass::GetParam(int)"},
        {"?AddRef@vekOmni2Class@@UAEXXZ", "vekOmni2Class::AddRef()"},
        {"??1vekOmni2Class@@UAE@XZ", "vekOmni2Class::~vekOmni2Class()"},
        {"_ZN14vekModuleClass8GetParamEPc", "vekModuleClass::GetParam(char*)"},
        {"_ZN14vekModuleClass8GetParamEi", "vekModuleClass::GetParam(int)"},
        {"_ZN13vekOmni2ClassD0Ev", "vekOmni2Class::~vekOmni2Class() [deleting]"},
        {"_ZN13vekOmni2ClassD1Ev", "vekOmni2Class::~vekOmni2Class() [complete]"},
        {"??0vekOmni2Class@@QAE@XZ", nullptr},
        {"??_7vekOmni2Class@@6B@", nullptr},
        {"_ZN13vekOmni2ClassC1Ev", nullptr},
        {"_ZTV13vekOmni2Class", nullptr},
        {"CreateObjClass", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.exported);
        vekDriver::MemberName member;
        const bool parsed = vekDriver::ParseMemberName(row.exported, &member);
        EXPECT_EQ(parsed, row.readable != nullptr);
        // A null readable must not reach the comparison, which would read it as a C string. A name
        // parsed against expectation has already failed on the line above.
        if (parsed && row.readable != nullptr) {
            EXPECT_EQ(vekDriver::ReadableMember(member), row.readable);
        }
    }
}

// The exported names and the local ones are both searched for a decorated CreateObjClass, and the
// wording differs by where it was found.
TEST(BinaryExports, AFactoryWithCppLinkageIsNamedWithTheFix) {
    struct Case {
        std::vector<std::string> exported;
        std::vector<std::string> local;
        const char* cause;  // empty: nothing to say
    };
    // In the row with local names the .cold entry stands first, yet the message must name the
    // function itself, _Z14CreateObjClassv. The last row guards against plain substring search:
    // _Z114CreateObjClassEv contains 14CreateObjClass, but its length prefix is 114.
    const Case cases[] = {
        {{"_Z14CreateObjClassv"},
         {},
         ": it exports the factory with C++ linkage, as _Z14CreateObjClassv; "},
        {{"_ZN4spot14CreateObjClassEv"}, {}, "as _ZN4spot14CreateObjClassEv; "},
        {{"?CreateObjClass@@YAPAVvekCustomClass@@XZ"},
         {},
         "as ?CreateObjClass@@YAPAVvekCustomClass@@XZ; "},
        {{"_ZN11vekObjClass9CreateObjEv"},
         {"_Z14CreateObjClassv.cold", "_Z14CreateObjClassv"},
         ": it defines the factory with C++ linkage, as _Z14CreateObjClassv, which its link kept "
         "local; "},
        // Names that only contain the factory's.
        {{"_Z114CreateObjClassEv", "CreateObjClassEx", "_ZN11vekObjClass9CreateObjEv"}, {}, ""},
    };
    for (const Case& c : cases) {
        // The trace takes the first exported name, so each row needs at least one.
        SCOPED_TRACE(c.exported[0]);
        vekDriver::BinaryFacts facts;
        facts.exportNames = c.exported;
        facts.localNames = c.local;
        const std::string cause = vekDriver::FactoryLinkageFault(facts);
        // Rows with an empty cause need a branch of their own: find("") succeeds at position 0 of
        // whatever string it searches, so an unwanted message would pass the check below.
        if (*c.cause == '\0') {
            EXPECT_EQ(cause, "");
        } else {
            EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
            EXPECT_NE(cause.find("declare it with VEK_DECLARE_FACTORY(YourClass) from vekPlugin.h, "
                                 "or extern \"C\""),
                      std::string::npos)
                << cause;
        }
    }
}

}  // namespace
