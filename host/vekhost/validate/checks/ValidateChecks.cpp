// The conformance checks. Each returns the first fault it finds, worded
// for the plug-in's author.
#include "vekhost/validate/checks/ValidateChecks.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <vector>

#include "common/AsciiNames.h"
#include "common/NumberFormat.h"
#include "common/ReadWholeFile.h"
#include "driver/EngineVerdict.h"
#include "driver/ParameterWriter.h"
#include "driver/PluginBinary.h"
#include "ny/nyConsole.h"
#include "ny/nyShader.h"
#include "ny/nyStandIns.h"
#include "params/ParamFile.h"
#include "params/ParamValue.h"
#include "vekhost/validate/SeededRandom.h"
#include "vekhost/validate/checks/BinaryInterfaceCheck.h"
#include "vekhost/validate/checks/CheckSession.h"
#include "vekhost/validate/checks/CheckWorld.h"
#include "vekhost/validate/checks/RandomParams.h"
#include "vekhost/validate/checks/ValidateCheckHelpers.h"
#include "vekhost/validate/checks/ValidateContractChecks.h"

namespace vekHost {

using vekDriver::ClassObject;
using vekDriver::PluginBinary;

namespace {

constexpr std::size_t kBigWorld = 1000;
constexpr std::size_t kRandomParamsWorld = 200;
constexpr std::size_t kCycleWorld = 16;
// The descriptions in ConformanceChecks spell these sizes out as 1000, 200 and four, so a change
// to a constant needs its text changed with it.
constexpr int kReloadCycles = 4;

// ---- load and factory ----------------------------------------------------------

bool CheckLoad(const CheckContext& context, std::string* message) {
    PluginBinary library;
    return library.Open(context.pluginPath, context.abi, message);
}

// Deletes the class object without calling Create, so what is judged is the work of CreateObjClass
// and the deletion alone.
bool CheckFactory(const CheckContext& context, std::string* message) {
    PluginBinary library;
    if (!library.Open(context.pluginPath, context.abi, message)) return false;
    ClassObject module = library.CreateClass();
    if (module.IsNull()) return Fail(message, "CreateObjClass returned null");
    module.Delete();
    // library lives until the return, so the judgement is made while the DLL is still loaded and
    // unloading can neither hide nor add a leftover.
    const std::string left = vekDriver::JudgeEngine().Text();
    if (!left.empty()) return Fail(message, "deleting a new class object: " + left);
    return true;
}

// ---- the parameter table -----------------------------------------------------

// The first inconsistency of the table, or empty.
std::string TableProblem(ClassObject module) {
    const int32_t count = module.ParamCountField();
    vekParam* const* params = module.ParamsField();
    if (count < 0) return "paramCount is " + IntText(count);
    // A null array passes only with a count of 0; beyond this line the loop reads params[i]
    // freely.
    if (count > 0 && params == nullptr)
        return "params is null with " + IntText(count) + " parameters";
    std::map<std::string, int32_t> folded;
    for (int32_t i = 0; i < count; ++i) {
        const std::string at = "position " + IntText(i);
        vekParam* param = module.GetParam(static_cast<int>(i));
        if (param == nullptr) return "GetParam(" + IntText(i) + ") is null";
        if (param != params[i]) return "GetParam(" + IntText(i) + ") is not params[" + IntText(i) + "]";
        // This comes before NameOf, because the steps after it treat the name as terminated text.
        if (std::memchr(param->name, '\0', kParamNameSize) == nullptr)
            return "the name at " + at + " is not terminated within 64 bytes";
        const std::string name = NameOf(param);
        if (name.empty()) return "the name at " + at + " is empty";
        if (param->type < 1 || param->type > 14)
            return Quoted(name) + " has type code " + IntText(param->type) + ", not 1 to 14";
        // Codes above PARAM_INT5 may have a null value address, so the test ends there.
        if (param->type <= PARAM_INT5 && param->value == nullptr)
            return Quoted(name) + " (type " + IntText(param->type) + ") has no value address";
        // folded maps each folded name to the position that had it first. With "Glow" at 0 and
        // "GLOW" at 3 both fold to "glow", the second emplace adds nothing, and seen gives
        // position 0 for the message.
        const auto [seen, added] = folded.emplace(FoldAscii(name), i);
        if (!added)
            return Quoted(name) + " at " + at + " and the name at position " +
                   IntText(seen->second) + " are the same under case folding";
        vekParam* byName = Lookup(module, name);
        if (byName != param)
            return "GetParam(\"" + name + "\") does not give the record at " + at;
        if (Lookup(module, UpperAscii(name)) != param)
            return "GetParam(\"" + UpperAscii(name) + "\") does not find " + Quoted(name) +
                   ": names are not case folded";
    }
    // The nearest numbers outside the range are tried on both sides: for 5 parameters, -1 and 5
    // must give null while 0 to 4 gave records. With an empty table the second question is
    // GetParam(0).
    if (module.GetParam(-1) != nullptr) return "GetParam(-1) is not null";
    if (module.GetParam(static_cast<int>(count)) != nullptr)
        return "GetParam(" + IntText(count) + "), one past the end, is not null";
    return std::string();
}

// Applies the same rules on both sides of Create, because Create may add records or change them;
// the prefix tells the author which state was at fault. What Create returns is left to
// CheckCreateTwice.
bool CheckParamTable(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    std::string problem = TableProblem(session.Module());
    if (!problem.empty()) return Fail(message, "before Create: " + problem);
    session.Module().Create();
    problem = TableProblem(session.Module());
    if (!problem.empty()) return Fail(message, "after Create: " + problem);
    return true;
}

// A copy of one record's name and type and of its value's address. Copies are needed because a
// second Create may rewrite the records themselves; the value behind the address is not kept, so a
// changed value is no fault here.
struct TableEntry {
    std::string name;
    int32_t type;
    void* value;
};

std::vector<TableEntry> Snapshot(ClassObject module) {
    std::vector<TableEntry> table;
    for (int32_t i = 0; i < module.ParamCountField(); ++i) {
        vekParam* param = module.GetParam(static_cast<int>(i));
        // Null records are left out, so a snapshot can be shorter than paramCount, and the
        // positions in CheckCreateTwice's messages count the records kept.
        if (param != nullptr) table.push_back(TableEntry{NameOf(param), param->type, param->value});
    }
    return table;
}

bool CheckCreateTwice(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    ClassObject module = session.Module();
    const long first = module.Create();
    const std::vector<TableEntry> once = Snapshot(module);
    const long second = module.Create();
    const std::vector<TableEntry> twice = Snapshot(module);
    // Create answers 0 for success. A failure is shown as its 32 bits: -2147467259 appears as
    // hexadecimal 80004005.
    if (first != 0 || second != 0)
        return Fail(message, "Create returned " + Hex32Text(static_cast<uint32_t>(first)) + ", then " +
                                 Hex32Text(static_cast<uint32_t>(second)));
    if (once.size() != twice.size())
        return Fail(message, "the table had " + UnsignedText(once.size()) +
                                 " parameters after one Create and " + UnsignedText(twice.size()) +
                                 " after two");
    for (std::size_t i = 0; i < once.size(); ++i) {
        if (once[i].name != twice[i].name || once[i].type != twice[i].type ||
            once[i].value != twice[i].value)
            return Fail(message, "position " + UnsignedText(i) + " held " + Quoted(once[i].name) +
                                     " after one Create and " + Quoted(twice[i].name) +
                                     " after two, or another type or value address");
    }
    return true;
}

// ---- references and worlds ---------------------------------------------------

bool CheckAddRefRelease(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    ClassObject module = session.Module();
    module.Create();
    const int start = module.GetRefCount();
    // The calls are nested, not alternated: at depth 7, seven AddRef calls run before the first
    // Release.
    for (int depth : {1, 2, 7}) {
        for (int i = 0; i < depth; ++i) module.AddRef();
        for (int i = 0; i < depth; ++i) module.Release();
        const std::string pairs = IntText(depth) + " AddRef and " + IntText(depth) + " Release";
        if (module.GetRefCount() != start)
            return Fail(message, "after " + pairs + " the count is " + IntText(module.GetRefCount()) +
                                     ", not " + IntText(start));
        // Compared with zero and not with an earlier count, so a shader that Create itself left
        // live fails here too.
        if (nyShader::LiveCount() != 0)
            return Fail(message, "after " + pairs + ", " + UnsignedText(nyShader::LiveCount()) +
                                     " shaders are still live");
        if (nyShader::BadDestroys() != 0)
            return Fail(message, "after " + pairs + ", " + UnsignedText(nyShader::BadDestroys()) +
                                     " destroys of shaders that were not live");
    }
    return true;
}

// The class, a world of count random entities, then the class's deletion,
// each step checked for what it leaves behind.
bool WorldLeavesNothing(CheckSession* session, SeededRandom* random, std::size_t count,
                        std::string* message) {
    // The callers have run Create already, so the class's own blocks are in before and only what
    // the world adds can be reported.
    const std::vector<nyMemLeak::Block> before = nyMemLeak::LiveBlocks();
    MapParseResult map = RandomEntities(random, count, kCheckClassName);
    if (!DriveWorld(session->Module(), map, kCheckClassName, 2, message)) return false;
    // Judged while the class object still lives: an entity block that the class would free in its
    // own deletion is a leak at this point.
    const std::string left = vekDriver::NewLiveBlocks(before);
    if (!left.empty())
        return Fail(message, "after " + UnsignedText(count) + " entities were released: " + left);
    // The class goes before JudgeEngine is asked, since its own blocks are rightly live until
    // then.
    session->DeleteClass();
    const std::string leftovers = vekDriver::JudgeEngine().Text();
    if (!leftovers.empty()) return Fail(message, "after the class object was deleted: " + leftovers);
    return true;
}

bool CheckWorld(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    session.Module().Create();
    SeededRandom random(context.seed);
    return WorldLeavesNothing(&session, &random, kBigWorld, message);
}

bool CheckRandomParams(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    SeededRandom random(context.seed);
    // Values go in before Create, so Create has to cope with them too, and kAnyBytes does not keep
    // the texts to printable characters. The same generator then feeds the world, so a change in
    // how many numbers are drawn here changes the entities as well.
    WriteRandomValues(session.Module(), &random, RandomTexts::kAnyBytes);
    session.Module().Create();
    return WorldLeavesNothing(&session, &random, kRandomParamsWorld, message);
}

// ---- files ---------------------------------------------------------------------

// The saved values of the types the host can write back, by name.
std::map<std::string, std::string> WritableValues(const ParamFileResult& file,
                                                  ClassObject module) {
    std::map<std::string, std::string> values;
    for (const ParamAssignment& assignment : file.assignments) {
        // A name the module does not know gives null and is passed over, as are types outside
        // PARAM_STRING to PARAM_INT5. A name that stands twice in the file keeps its last value.
        vekParam* param = Lookup(module, assignment.name);
        if (param != nullptr && param->type >= PARAM_STRING && param->type <= PARAM_INT5)
            values[assignment.name] = assignment.value;
    }
    return values;
}

bool ReadBack(const std::string& path, ParamFileResult* file, std::string* message) {
    *file = ReadParamFile(path);
    if (!file->ok) return Fail(message, "the saved file does not read back: " + file->error);
    return true;
}

bool FindBackup(const std::filesystem::path& folder, const std::string& savedName,
                std::filesystem::path* backup) {
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        // For a savedName of "a.txt" the name must begin with "a.txt." and have at least one
        // character more, which leaves out the saved file itself. Names holding
        // VEK_SAVE_TEMP_SUFFIX are not taken for backups.
        if (name.size() > savedName.size() + 1 && name.compare(0, savedName.size() + 1, savedName + ".") == 0 &&
            name.find(VEK_SAVE_TEMP_SUFFIX) == std::string::npos) {
            *backup = item.path();
            return true;
        }
    }
    return false;
}

// Saves random values, backs the file up, then passes the texts through a second class object and
// compares what that one saves. A round trip through the plug-in's own Save and the host's
// WriteParameter must leave each text the same.
bool CheckSaveBackup(const CheckContext& context, std::string* message) {
    const std::filesystem::path folder(context.scratchFolder);
    const std::string savedName = std::string(kCheckClassName) + ".txt";
    const std::string savedPath = (folder / savedName).string();
    const std::string rereadPath = (folder / "reread.txt").string();

    CheckSession original;
    if (!original.Open(context.pluginPath, context.abi, savedPath, message)) return false;
    original.Module().Create();
    SeededRandom random(context.seed);
    // Here the values go in after Create, so nothing Create sets can replace them before Save. The
    // texts are printable because they have to survive a text file.
    WriteRandomValues(original.Module(), &random, RandomTexts::kPrintable);
    // Save and Backup answer 1 for success, where Create answers 0. Null makes Save use the path
    // given to Open.
    const int saved = original.Module().Save(nullptr);
    if (saved != 1) return Fail(message, "Save(null) to " + savedPath + " returned " + IntText(saved));
    const int backedUp = original.Module().Backup();
    if (backedUp != 1) return Fail(message, "Backup() of " + savedPath + " returned " + IntText(backedUp));

    std::string savedText, backupText, error;
    if (!ReadWholeFile(savedPath, &savedText, &error)) return Fail(message, "Save returned 1: " + error);
    std::filesystem::path backup;
    if (!FindBackup(folder, savedName, &backup))
        return Fail(message, "Backup returned 1 but no copy of " + savedName + " is there");
    if (!ReadWholeFile(backup.string(), &backupText, &error) || backupText != savedText)
        return Fail(message, "the backup " + backup.filename().string() + " differs from the saved file");

    ParamFileResult first;
    if (!ReadBack(savedPath, &first, message)) return false;
    if (!first.hasModule || first.module != "validate")
        return Fail(message, "the saved module line is " + Quoted(first.module) + ", not 'validate'");
    const std::map<std::string, std::string> values = WritableValues(first, original.Module());

    // A second object takes the saved values and saves them again: the
    // texts must come out as they went in.
    CheckSession copy;
    if (!copy.Open(context.pluginPath, context.abi, "", message)) return false;
    copy.Module().Create();
    for (const auto& [name, value] : values) {
        std::string reason;
        if (!WriteParameter(copy.Module(), name, value, &reason))
            return Fail(message, "the saved value of " + Quoted(name) + " does not read back: " + reason);
    }
    // Save takes a pointer to writable characters, so it gets a terminated copy in a vector and
    // not rereadPath itself.
    std::vector<char> reread(rereadPath.begin(), rereadPath.end());
    reread.push_back('\0');
    if (copy.Module().Save(reread.data()) != 1)
        return Fail(message, "Save(" + rereadPath + ") returned 0");
    ParamFileResult second;
    if (!ReadBack(rereadPath, &second, message)) return false;
    const std::map<std::string, std::string> again = WritableValues(second, copy.Module());
    // The texts are compared, not the numbers: "0.5" that comes back as "0.500000" is a fault.
    // Names found only in again are not looked at.
    for (const auto& [name, value] : values) {
        const auto found = again.find(name);
        if (found == again.end()) return Fail(message, Quoted(name) + " was saved, then lost on reading back");
        if (found->second != value)
            return Fail(message, Quoted(name) + " was saved as " + Quoted(value) + " and read back as " +
                                     Quoted(found->second));
    }
    return true;
}

// ---- the library's whole life, again and again -------------------------------

bool CheckReloadCycles(const CheckContext& context, std::string* message) {
    for (int cycle = 1; cycle <= kReloadCycles; ++cycle) {
        const std::string which = "cycle " + IntText(cycle) + ": ";
        CheckSession session;
        if (!session.Open(context.pluginPath, context.abi, "", message)) return Fail(message, which + *message);
        session.Module().Create();
        // Seeds 1 to 4 give each cycle its own world, whatever seed the context has.
        SeededRandom random(static_cast<uint64_t>(cycle));
        if (!WorldLeavesNothing(&session, &random, kCycleWorld, message))
            return Fail(message, which + *message);
        // The session's end unloads the library; the next cycle loads it anew.
    }
    return true;
}

}  // namespace

// Built once, on the first call, and never changed, so the pointers FindCheck hands out stay valid
// for the rest of the program. The second field is true for the three checks of this file that
// draw from context.seed, and false for reload-cycles, which makes its own seeds. The closing true
// stands on load and factory alone, the two in this file that open a PluginBinary without a
// CheckSession.
const std::vector<CheckDefinition>& ConformanceChecks() {
    static const std::vector<CheckDefinition> checks = {
        {"load", false, CheckLoad, "the binary loads and exports CreateObjClass under its plain name", true},
        {"factory", false, CheckFactory,
         "CreateObjClass gives a class object, and deleting it leaves the engine as it was", true},
        {"binary-interface", false, CheckBinaryInterface,
         "every slot of the class's table holds the function the engine calls there"},
        {"identify", false, CheckIdentify,
         "Identify answers 1 for \"custom\" in any letter case and 0 for customs, cust, \"custom \" and \"\""},
        {"param-table", false, CheckParamTable,
         "each record has a terminated name, a type code 1 to 14 and a value address, before and after Create"},
        {"name-lookup", false, CheckNameLookup,
         "GetParam by name folds A-Z only ('[' is not '{', bytes above 127 stay), matches whole names, finds the first twin"},
        {"sort-order", false, CheckSortOrder,
         "SortParams orders by unsigned bytes after folding: '_' before letters, a prefix before its longer names"},
        {"format-value", false, CheckFormatValue,
         "FormatValue's text for every type code 0 to 15 and -1, through lent records that are taken out again"},
        {"table-growth", false, CheckTableGrowth,
         "AddParam grows the table by ten when full, past 10 and 20 entries, the new block reported before the old is released"},
        {"print-params", false, CheckPrintParams, "PrintParams prints \"\\n%2d: %s = %s\" for every record, exactly"},
        {"save-bytes", false, CheckSaveBytes,
         "Save writes the exact autosave text for the table, commented lines for empty values, and replaces the file"},
        {"backup-name", false, CheckBackupName,
         "backup_file names the copy path + \".%dy%02dm%02dd_%02d_%02d_%02d\" of the local time, and refuses a missing file"},
        {"text-fields", false, CheckTextFields,
         "63 characters in every text parameter and a new value in every other move no other parameter's value"},
        {"setup-class-id", false, CheckSetupClassNumber,
         "Setup numbers the class one after its next module, and keeps the number with no next module or SetNext"},
        {"custom-dynamic", false, CheckCustomDynamic, "CreateCustomDynamic answers 0x80004005 and calls nothing"},
        {"custom-static", false, CheckCustomStatic,
         "CreateCustomStatic installs an event routine and replaces the entity's flags word"},
        {"tracker-order", false, CheckTrackerOrder,
         "blocks are reported to the leak tracker before use and released once, the class object's block last"},
        {"create-twice", false, CheckCreateTwice, "a second Create leaves the table as the first left it"},
        {"addref-release", false, CheckAddRefRelease,
         "AddRef and Release in pairs bring the count back and leave no shader live or destroyed badly"},
        {"world", true, CheckWorld, "a world of 1000 random entities, drawn and released, leaves nothing behind"},
        {"random-params", true, CheckRandomParams,
         "random parameter values, then a world of 200 entities, leave nothing behind"},
        {"save-backup", true, CheckSaveBackup,
         "Save and Backup of random values give a file and an equal copy that read back as the same values"},
        {"reload-cycles", false, CheckReloadCycles, "four loads and unloads, each with a world, leave nothing behind"},
    };
    return checks;
}

// The match is exact, case included; an unknown name gives null, which the caller must test.
const CheckDefinition* FindCheck(const std::string& name) {
    for (const CheckDefinition& check : ConformanceChecks())
        if (name == check.name) return &check;
    return nullptr;
}

// Reset comes first so that what an earlier check left behind is not blamed on this one. passed
// starts as false and stays so when the check throws; both handlers swallow the exception, so
// Capture(false) is reached either way and the console does not stay captured.
bool RunCheckHere(const CheckDefinition& check, const CheckContext& context,
                  std::string* message) {
    nyStandIns::Reset();
    nyConsole::Capture(true);
    bool passed = false;
    try {
        passed = check.run(context, message);
    } catch (const std::exception& error) {
        *message = std::string("exception: ") + error.what();
    } catch (...) {
        *message = "unknown exception";
    }
    nyConsole::Capture(false);
    return passed;
}

}  // namespace vekHost
