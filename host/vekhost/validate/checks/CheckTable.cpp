// The table of conformance checks, in the order they run, and the running
// of one in this process. The checks themselves are in a file for each
// group (CheckGroups.h).
#include "vekhost/validate/checks/CheckTable.h"

#include <exception>

#include "session/GuestSession.h"
#include "vekhost/validate/checks/CheckGroups.h"
#include "vekhost/validate/checks/support/CheckFolders.h"
#include "watch/ImportWatch.h"

namespace vekHost {

const std::vector<CheckDefinition>& ConformanceChecks() {
    static const std::vector<CheckDefinition> checks = {
        {"ship", false, CheckShip,
         "a 32-bit Microsoft-ABI DLL exporting plain CreateObjClass, importing only the engine's "
         "four DLLs, "
         "kernel32 and the UCRT's api-ms-win-crt-*, built Release (--ship only)",
         false, true},
        {"load", false, CheckLoad,
         "the binary loads and exports CreateObjClass under its plain name", true},
        {"factory", false, CheckFactory,
         "CreateObjClass gives a class object, and deleting it leaves the engine as it was", true},
        {"binary-interface", false, CheckBinaryInterface,
         "every slot of the class's table holds the function the engine calls there"},
        {"identify", false, CheckIdentify,
         "Identify answers 1 for \"custom\" in any letter case and 0 for customs, cust, \"custom "
         "\" and \"\""},
        {"param-table", false, CheckParamTable,
         "each record has a terminated name, a type code 1 to 14 and a value address, before and "
         "after Create"},
        {"name-lookup", false, CheckNameLookup,
         "GetParam by name folds A-Z only ('[' is not '{', bytes above 127 stay), matches whole "
         "names, finds the first twin"},
        {"sort-order", false, CheckSortOrder,
         "SortParams orders by unsigned bytes after folding: '_' before letters, a prefix before "
         "its longer names"},
        {"format-value", false, CheckFormatValue,
         "FormatValue's text for every type code 0 to 15 and -1 (a color as A R G B, alpha first: "
         "0xFFFFC878 is "
         "\"255 255 200 120\"), through lent records that are taken out again"},
        {"table-growth", false, CheckTableGrowth,
         "AddParam grows the table by ten when full, past 10 and 20 entries, the new block "
         "reported before the old is released"},
        {"print-params", false, CheckPrintParams,
         "PrintParams prints \"\\n%2d: %s = %s\" for every record, exactly"},
        {"save-bytes", false, CheckSaveBytes,
         "Save writes the exact autosave text for the table, commented lines for empty values, and "
         "replaces the file"},
        {"backup-name", false, CheckBackupName,
         "backup_file names the copy path + \".%dy%02dm%02dd_%02d_%02d_%02d\" of the local time "
         "(set through the plug-in's "
         "clock, when watched: 6.11.2003 10:05:55, New Year, New Year's Eve, a five-digit year), "
         "and refuses a missing file"},
        {"text-fields", false, CheckTextFields,
         "63 characters in every text parameter and a new value in every other move no other "
         "parameter's value"},
        {"setup-class-id", false, CheckSetupClassId,
         "Setup numbers the class one after its next module, and keeps the number with no next "
         "module or SetNext"},
        {"custom-dynamic", false, CheckCustomDynamic,
         "CreateCustomDynamic answers 0x80004005 and calls nothing"},
        {"custom-static", false, CheckCustomStatic,
         "CreateCustomStatic installs an event routine and replaces the entity's flags word"},
        {"tracker-order", false, CheckTrackerOrder,
         "blocks are reported to the leak tracker before use and released once, the class object's "
         "block last"},
        {"create-twice", false, CheckCreateTwice,
         "a second Create leaves the table as the first left it"},
        {"addref-release", false, CheckAddRefRelease,
         "AddRef and Release in pairs bring the count back and leave no shader live or destroyed "
         "badly"},
        {"world", true, CheckWorld,
         "a world of 1000 random entities, drawn and released, leaves nothing behind"},
        {"random-params", true, CheckRandomParams,
         "random parameter values, then a world of 200 entities, leave nothing behind"},
        {"save-backup", true, CheckSaveBackup,
         "Save and Backup of random values give a file and an equal copy that read back as the "
         "same values"},
        {"plugin-heap", false, CheckPluginHeap,
         "the plug-in's own heap blocks are all given back once its class object is gone, each "
         "freed once"},
        {"plugin-files", false, CheckPluginFiles,
         "the plug-in writes no file but the module's file, the path given to Save and their "
         "backups"},
        {"release-order", false, CheckReleaseOrder,
         "the leak tracker is told of every release before the heap takes the block back"},
        {"backup-missing", false, CheckBackupMissing,
         "backup_file of a missing path answers 0 without reading the clock or opening a file"},
        {"reload-cycles", false, CheckReloadCycles,
         "four loads and unloads, each with a world, leave nothing behind"},
    };
    return checks;
}

const CheckDefinition* FindCheck(const std::string& name) {
    for (const CheckDefinition& check : ConformanceChecks())
        if (name == check.name) return &check;
    return nullptr;
}

bool RunCheckHere(const CheckDefinition& check, const CheckContext& context, std::string* message) {
    const vekDriver::GuestSession session;
    const vekWatch::FolderSnapshot folders = CheckFolders(context);
    bool passed = false;
    try {
        passed = check.run(context, message);
    } catch (const std::exception& error) {
        *message = std::string("exception: ") + error.what();
    } catch (...) {
        *message = "unknown exception";
    }
    // A plug-in call that threw is what the check found, whatever it made
    // of the answers that followed.
    const vekDriver::FaultSummary faults = session.Faults();
    if (faults.Any()) {
        passed = false;
        *message = faults.text;
    }
    // A file the plug-in wrote where the watch of its calls did not see it.
    // Not held against a gate, which would stop every check: the checks
    // after it load the plug-in again and name it.
    if (passed && !check.gate) {
        const std::vector<std::string> unseen = UnseenCheckWrites(folders, context);
        if (!unseen.empty()) {
            passed = false;
            *message =
                unseen[0] +
                (unseen.size() > 1 ? " (and " + std::to_string(unseen.size() - 1) + " more)" : "");
        }
    }
    return passed;
}

}  // namespace vekHost
