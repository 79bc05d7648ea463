// What --ship says of a DLL's facts: nothing for one ready to hand out, and
// for each fault one finding that names it and the change to the build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vekhost/validate/checks/ShipRules.h"

namespace {

// The facts of the template's Release DLL as the SDK's clang-cl preset
// links it.
vekDriver::BinaryFacts ReadyDll() {
    // The base of the cases below: each spoils a fresh copy, so this one must give no finding of
    // its own.
    vekDriver::BinaryFacts facts;
    facts.format = vekDriver::BinaryFormat::kPe;
    facts.peMachine = 0x14C;
    facts.peMagic = 0x10B;
    facts.peIsDll = true;
    facts.abi = vekDriver::PluginAbi::kMsvc;
    // The decorated name beside the factory must give no finding; what counts is that the plain
    // CreateObjClass is among the exports.
    facts.exportNames = {"??_7vekSpotClass@@6B@", "CreateObjClass"};
    // The mixed case is deliberate input: import names must be matched without regard to case, or
    // "NYSH.DLL" and the upper-case CRT name would be reported as outside the list.
    facts.importDlls = {"KERNEL32.dll",
                        "api-ms-win-crt-heap-l1-1-0.dll",
                        "API-MS-WIN-CRT-STDIO-L1-1-0.DLL",
                        "nyKernel.dll",
                        "nyMemLeak.dll",
                        "NYSH.DLL",
                        "nyWorld.dll"};
    facts.buildMark = "vekSDK build: release";
    return facts;
}

// Compared with an empty vector, and not asked whether it is empty, so that a failure prints the
// findings.
TEST(ShipRules, AReleaseDllOfTheSdkIsReady) {
    EXPECT_EQ(vekHost::ShipFindings(ReadyDll()), std::vector<std::string>());
}

TEST(ShipRules, EachFaultIsOneFindingWithItsFix) {
    struct Case {
        const char* fault;
        // A plain function pointer: the lambdas below convert to it only as long as they capture
        // nothing.
        void (*spoil)(vekDriver::BinaryFacts*);
        const char* says;  // in the one finding
    };
    // Each row must lead to exactly one finding. A runtime DLL, for example, is reported as a
    // runtime and not a second time as an import outside the list.
    const Case cases[] = {
        {"64-bit",
         [](vekDriver::BinaryFacts* f) {
             // Both header fields change together, yet they make one finding, which gives the
             // machine value.
             f->peMachine = 0x8664;
             f->peMagic = 0x20B;
         },
         "not a 32-bit x86 image (machine 0x00008664)"},
        {"a program", [](vekDriver::BinaryFacts* f) { f->peIsDll = false; },
         "a program, not a DLL"},
        {"g++'s tables", [](vekDriver::BinaryFacts* f) { f->abi = vekDriver::PluginAbi::kGnu; },
         "g++'s C++ ABI"},
        {"stdcall factory",
         [](vekDriver::BinaryFacts* f) { f->exportNames = {"_CreateObjClass@0"}; },
         "as _CreateObjClass@0, a __stdcall name"},
        {"C++ factory",
         [](vekDriver::BinaryFacts* f) {
             // This replaces the whole export list, so the plain name is gone; the finding must
             // still tell a decorated factory from a DLL with no factory at all.
             f->exportNames = {"?CreateObjClass@@YAPAVvekSpotClass@@XZ"};
         },
         "no plain CreateObjClass: it exports the factory with C++ linkage"},
        {"no factory", [](vekDriver::BinaryFacts* f) { f->exportNames.clear(); },
         "exports no CreateObjClass"},
        {"debug runtime",
         [](vekDriver::BinaryFacts* f) { f->importDlls.push_back("VCRUNTIME140D.dll"); },
         "the debug runtime VCRUNTIME140D.dll, which only machines with Visual Studio have: build "
         "and ship the "
         "Release configuration"},
        {"debug UCRT", [](vekDriver::BinaryFacts* f) { f->importDlls.push_back("ucrtbased.dll"); },
         "the debug runtime ucrtbased.dll"},
        {"release runtime",
         [](vekDriver::BinaryFacts* f) { f->importDlls.push_back("vcruntime140.dll"); },
         "the compiler runtime vcruntime140.dll"},
        // Two DLLs outside the list are one finding naming both.
        {"outside the list",
         [](vekDriver::BinaryFacts* f) {
             f->importDlls.insert(f->importDlls.end(), {"USER32.dll", "zlib1.dll"});
         },
         "it imports USER32.dll, zlib1.dll, outside what a plug-in may import"},
        // A name that only begins like an API set is not one.
        {"not an API set",
         [](vekDriver::BinaryFacts* f) {
             // It shares "api-ms-win-c" with the CRT names that ReadyDll imports, so a match on
             // that much of the name would let it through.
             f->importDlls.push_back("api-ms-win-core-file-l1-1-0.dll");
         },
         "it imports api-ms-win-core-file-l1-1-0.dll, outside"},
        {"Debug build", [](vekDriver::BinaryFacts* f) { f->buildMark = "vekSDK build: debug"; },
         "a Debug build (compiled without NDEBUG)"},
        {"no mark", [](vekDriver::BinaryFacts* f) { f->buildMark.clear(); },
         "no vekSDK build mark"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.fault);
        vekDriver::BinaryFacts facts = ReadyDll();
        row.spoil(&facts);
        const std::vector<std::string> findings = vekHost::ShipFindings(facts);
        // This must be an ASSERT: the lines below read findings[0], which does not exist in an
        // empty list.
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_NE(findings[0].find(row.says), std::string::npos) << findings[0];
        // Every finding says what to do about it.
        EXPECT_NE(findings[0].find(": "), std::string::npos) << findings[0];
    }
}

// The other facts keep their defaults, with no exports and no build mark. For a DLL each of those
// is a finding, as the cases above show, so a single finding here means the format is judged first
// and ends the check.
TEST(ShipRules, AFileThatIsNoWindowsDllSaysOnlyThat) {
    vekDriver::BinaryFacts facts;
    facts.format = vekDriver::BinaryFormat::kElf;
    const std::vector<std::string> findings = vekHost::ShipFindings(facts);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].find("not a Windows DLL (an ELF file)"), std::string::npos)
        << findings[0];
}

}  // namespace
