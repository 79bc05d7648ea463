// The ship check: the DLL as the engine's users get it, judged from its file
// (ShipRules.h). It loads nothing, so it tells a Debug DLL or one with a
// missing import apart even where such a DLL would not load.
#include "vekhost/validate/checks/ShipRules.h"

#include <string_view>

#include "common/AsciiNames.h"
#include "common/NumberFormat.h"
#include "vekAbi.h"
#include "vekhost/validate/checks/CheckGroups.h"

namespace vekHost {

namespace {

// Judges whether a plug-in's DLL is fit to ship from facts read out of its file. CheckShip has the
// facts read and hands them to ShipFindings, which collects one sentence per fault; an empty list
// means the check passes. A file that is not PE ends the list at once, while the other faults are
// gathered together so that one run shows them all. DLL names are folded before they are compared,
// because the lists they are held against are in lower case.
constexpr char kAllowedImports[] = "nyKernel.dll, nyMemLeak.dll, nysh.dll, nyWorld.dll, "
                                   "kernel32.dll and the UCRT's api-ms-win-crt-*.dll";
constexpr char kReleaseBuild[] =
    "build and ship the Release configuration (the preset clang-cl-release, or vs2022-release)";

// substr stops at the end of a short text, so a text shorter than the prefix just compares
// unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}
bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size test has to come first: with a shorter text the unsigned subtraction would wrap and
    // substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Microsoft's compiler runtimes, by the start of their names folded.
bool IsCompilerRuntime(const std::string& folded) {
    // Matching the start alone covers the version digits and variants that follow, as in
    // msvcp140.dll or vcruntime140_1.dll.
    for (const char* family :
         {"vcruntime", "msvcp", "msvcr", "ucrtbase", "concrt", "vccorlib", "vcomp"})
        if (StartsWith(folded, family)) return true;
    return false;
}

// vcruntime140d.dll, msvcp140d.dll, ucrtbased.dll: the runtimes of a Debug
// build, which only a machine with Visual Studio has.
bool IsDebugRuntime(const std::string& folded) {
    // Both tests are needed. ucrtbase.dll is a runtime but ends in "e.dll", and a DLL named
    // sound.dll ends in "d.dll" but is no runtime.
    return IsCompilerRuntime(folded) && EndsWith(folded, "d.dll");
}

// The factory under a name the host never looks up, with the fix.
std::string FactoryFinding(const vekDriver::BinaryFacts& facts) {
    // The plain name settles it even when decorated names are exported beside it, so all exports
    // are searched for it before any other spelling is considered. An empty result means nothing
    // to report.
    for (const std::string& name : facts.exportNames)
        if (name == VEK_FACTORY_EXPORT_NAME) return std::string();
    for (const std::string& name : facts.exportNames) {
        // The "@0" is the __stdcall decoration for a function that takes no argument bytes.
        if (name == "_" VEK_FACTORY_EXPORT_NAME "@0" || name == VEK_FACTORY_EXPORT_NAME "@0")
            return "it exports the factory as " + name +
                   ", a __stdcall name the engine never looks up: declare it with "
                   "VEK_DECLARE_FACTORY "
                   "(vekPlugin.h), which makes it __cdecl with C linkage";
    }
    const std::string linkage = vekDriver::FactoryLinkageFault(facts);
    if (!linkage.empty()) return "no plain " VEK_FACTORY_EXPORT_NAME + linkage;
    return "it exports no " VEK_FACTORY_EXPORT_NAME
           ": declare it with VEK_DECLARE_FACTORY(YourClass) and define it with "
           "VEK_DEFINE_FACTORY(YourClass)";
}

void ImportFindings(const vekDriver::BinaryFacts& facts, std::vector<std::string>* findings) {
    // DLLs that are no compiler runtime are joined into one finding, while each runtime gets a
    // finding of its own with its own remedy.
    std::string others;
    for (const std::string& dll : facts.importDlls) {
        // The folded name serves the tests; the messages give the name as the file spells it.
        const std::string folded = FoldAscii(dll);
        if (ImportAllowedInShippedPlugin(dll)) continue;
        // Must be asked before IsCompilerRuntime, which is true for the debug runtimes too and
        // would give them the wrong advice.
        if (IsDebugRuntime(folded)) {
            findings->push_back("it imports the debug runtime " + dll +
                                ", which only machines with Visual Studio have: " + kReleaseBuild);
        } else if (IsCompilerRuntime(folded)) {
            findings->push_back(
                "it imports the compiler runtime " + dll +
                ", which the engine's machines need not have: build it with vek_add_plugin, "
                "which links none (no exceptions, RTTI or C++ standard library)");
        } else {
            others += (others.empty() ? "" : ", ") + dll;
        }
    }
    if (!others.empty())
        findings->push_back("it imports " + others + ", outside what a plug-in may import (" +
                            kAllowedImports +
                            "): link that code into the DLL or drop what needs it");
}

// Adds at most one finding. The mark must match a known text exactly; an empty one and an unknown
// one are told apart, and the unknown one is quoted.
void BuildFinding(const vekDriver::BinaryFacts& facts, std::vector<std::string>* findings) {
    if (facts.buildMark == "vekSDK build: release") return;
    if (facts.buildMark == "vekSDK build: debug") {
        findings->push_back(std::string("it is a Debug build (compiled without NDEBUG): ") +
                            kReleaseBuild);
    } else if (facts.buildMark.empty()) {
        findings->push_back(
            "it carries no vekSDK build mark, so a Release build cannot be told from a Debug one: "
            "build it with vek_add_plugin, which adds the mark");
    } else {
        findings->push_back(
            "its build mark reads \"" + facts.buildMark +
            "\", neither Release nor Debug: build it with this SDK's vek_add_plugin");
    }
}

}  // namespace

// The fixed names must match whole, in any case, so KERNEL32.dll passes.
bool ImportAllowedInShippedPlugin(const std::string& dll) {
    const std::string folded = FoldAscii(dll);
    for (const char* allowed :
         {"nykernel.dll", "nymemleak.dll", "nysh.dll", "nyworld.dll", "kernel32.dll"})
        if (folded == allowed) return true;
    // The UCRT is spread over many such DLLs, api-ms-win-crt-runtime-l1-1-0.dll among them, so
    // they are accepted by start and end. Other api-ms-win names do not pass.
    return StartsWith(folded, "api-ms-win-crt-") && EndsWith(folded, ".dll");
}

std::vector<std::string> ShipFindings(const vekDriver::BinaryFacts& facts) {
    std::vector<std::string> findings;
    if (facts.format != vekDriver::BinaryFormat::kPe) {
        findings.push_back(
            std::string("it is not a Windows DLL (") +
            (facts.format == vekDriver::BinaryFormat::kElf ? "an ELF file" : "neither ELF nor PE") +
            "): the engine loads a 32-bit Windows DLL; build it with the SDK's clang-cl presets "
            "or Visual Studio's Win32 platform");
        // The tests below ask about PE headers, exports and imports, which would only add
        // misleading findings for another kind of file.
        return findings;
    }
    constexpr uint16_t kX86 = 0x14C;
    constexpr uint16_t kPe32 = 0x10B;
    // Both must fit: an x64 DLL has machine 0x8664 and the PE32+ magic 0x20B, and fails on either.
    if (facts.peMachine != kX86 || facts.peMagic != kPe32) {
        findings.push_back(
            "it is not a 32-bit x86 image (machine " + Hex32Text(facts.peMachine) +
            "): the engine is a 32-bit program; configure with -A Win32 in Visual Studio, "
            "or the SDK's clang-cl-i686.cmake toolchain");
    }
    if (!facts.peIsDll) {
        findings.push_back("it is a program, not a DLL: build it with vek_add_plugin, which makes "
                           "a MODULE library");
    }
    if (facts.abi != vekDriver::PluginAbi::kMsvc) {
        findings.push_back(
            "it is built in g++'s C++ ABI (" + facts.abiReason +
            "), whose virtual tables the engine cannot call: build it with cl.exe or clang-cl");
    }
    const std::string factory = FactoryFinding(facts);
    if (!factory.empty()) findings.push_back(factory);
    ImportFindings(facts, &findings);
    BuildFinding(facts, &findings);
    return findings;
}

// Needs the plug-in's path and no CheckSession. A file that cannot be read fails with its own
// message, apart from the findings.
bool CheckShip(const CheckContext& context, std::string* message) {
    vekDriver::BinaryFacts facts;
    std::string error;
    if (!vekDriver::ReadBinaryFacts(context.pluginPath, &facts, &error)) {
        *message = "cannot read " + context.pluginPath + ": " + error;
        return false;
    }
    const std::vector<std::string> findings = ShipFindings(facts);
    if (findings.empty()) return true;
    *message = "not ready to ship: ";
    // Joins the findings into one line, so two of them read "not ready to ship: A; B".
    for (std::size_t i = 0; i < findings.size(); ++i)
        *message += (i == 0 ? "" : "; ") + findings[i];
    return false;
}

}  // namespace vekHost
