// The checks of what the plug-in does beside the engine, read from the
// watch of its own imports (watch/ImportWatch.h): its heap blocks and
// frees, the files it writes, its backup names at times the host sets
// through its clock, and the order of its releases.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "common/ReadWholeFile.h"
#include "driver/ParameterWriter.h"
#include "ny/nyMemLeak.h"
#include "platform/ImportPatch.h"
#include "vekhost/validate/SeededRandom.h"
#include "vekhost/validate/checks/CheckGroups.h"
#include "vekhost/validate/checks/support/CheckFolders.h"
#include "vekhost/validate/checks/support/CheckHelpers.h"
#include "vekhost/validate/checks/support/CheckSession.h"
#include "vekhost/validate/checks/support/RandomWorld.h"
#include "watch/ImportWatch.h"
#include "watch/WatchFindings.h"

namespace vekHost {

using vekDriver::ClassObject;
using vekWatch::Group;

namespace {

// This is the number of random entities in a watched world. The release order check uses a quarter
// of it, 50.
constexpr std::size_t kWatchedWorld = 200;
constexpr int kWatchedFrames = 3;

// A check of a group the watch cannot see: a pass with that said when
// --no-watch turned the watch off or the platform side cannot rewrite
// imports, otherwise a failure naming what the binary hides. True when the
// check can go on.
bool Watched(std::initializer_list<Group> groups, bool* passed, std::string* message) {
    // One group that fails decides for the whole list. Since a reason for not watching holds for
    // every group, the first one then ends the loop. When all groups can be seen, passed and
    // message are left as they were.
    for (Group group : groups) {
        if (vekWatch::UnwatchedReason().empty() && vekWatch::Sees(group)) continue;
        *message = vekWatch::HiddenGroupText(group);
        *passed = !vekWatch::UnwatchedReason().empty();
        return false;
    }
    return true;
}

// The names come back sorted because BackupNamesAtSetTimes searches the list with binary_search. A
// folder that cannot be opened gives an empty list through the error code instead of an exception.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Pads to two places as %02d does for clock values: 5 becomes "05" and 55 stays "55".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + IntText(value); }

std::string TimeText(const vekWatch::LocalTime& t) {
    return IntText(t.day) + "." + IntText(t.month) + "." + IntText(t.year) + " " +
           TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

// Carries the result out of TrackerStillHolds, which reaches it through the observer's untyped
// context pointer.
struct OrderFault {
    bool found = false;
    std::string text;
};

// A block the heap is about to take back that the leak tracker still
// holds as live: the tracker was not told first.
void TrackerStillHolds(const void* block, const void* caller, void* context) {
    auto* fault = static_cast<OrderFault*>(context);
    // Only the first fault is kept, so the message names the earliest wrong release, and later
    // frees skip the walk over the live blocks.
    if (fault->found) return;
    for (const nyMemLeak::Block& live : nyMemLeak::LiveBlocks()) {
        if (live.address != block) continue;
        fault->found = true;
        fault->text =
            "the heap took back a block reported to the leak tracker at " +
            std::string(live.sourceFile != nullptr ? live.sourceFile : "?") + ":" +
            IntText(live.sourceLine) + " before the tracker was told of its release (free from " +
            vekHostPlatform::DescribeAddress(caller) + "); vekMemLeak_Free must come first";
        return;
    }
}

}  // namespace

bool CheckPluginHeap(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    bool passed = false;
    if (!Watched({Group::kHeap}, &passed, message)) return passed;
    SeededRandom random(context.seed);
    MapParseResult map = RandomEntities(&random, kWatchedWorld, kCheckClassName);
    std::string worldProblem;
    DriveWorld(session.Module(), map, kCheckClassName, kWatchedFrames, &worldProblem);
    // The class must be gone before the watch is read, otherwise blocks it still rightly owns
    // would be counted as leaks.
    session.DeleteClass();
    // Bad frees are judged before leaks, so when a run has both, the message tells of the bad
    // free. It describes the first and counts the others: three bad frees give "(and 2 more)".
    const std::vector<vekWatch::BadFree> bad = vekWatch::BadFrees();
    if (!bad.empty())
        return Fail(message,
                    vekWatch::BadFreeFinding(bad[0]) +
                        (bad.size() > 1 ? " (and " + UnsignedText(bad.size() - 1) + " more)" : ""));
    const std::string leaks = vekWatch::LeakFinding(vekWatch::LiveBlocks());
    if (!leaks.empty())
        return Fail(message, leaks + " (a world of " + UnsignedText(kWatchedWorld) + " entities)");
    return true;
}

bool CheckPluginFiles(const CheckContext& context, std::string* message) {
    const std::filesystem::path folder(context.scratchFolder);
    const std::string autosave = (folder / "vekcheck-files.txt").string();
    const std::string savePath = (folder / "vekcheck-saved-as.txt").string();
    // The snapshot is taken before the session opens, so that files written while the class is
    // being loaded and created also count as changes.
    const vekWatch::FolderSnapshot folders = CheckFolders(context);
    CheckSession session;
    if (!session.OpenCreated(context, message, autosave)) return false;
    bool passed = false;
    if (!Watched({Group::kFiles}, &passed, message)) return passed;
    ClassObject module = session.Module();
    SeededRandom random(context.seed);
    MapParseResult map = RandomEntities(&random, kWatchedWorld, kCheckClassName);
    std::string worldProblem;
    DriveWorld(module, map, kCheckClassName, kWatchedFrames, &worldProblem);
    module.Save(nullptr);
    // The path sits in a writable buffer that must live through both the Save and the backup_file
    // call below, as each is handed its raw pointer.
    std::vector<char> saveTarget = vekDriver::WritableText(savePath);
    module.Save(saveTarget.data());
    module.Backup();
    module.backup_file(saveTarget.data());
    session.DeleteClass();
    // Two sources are joined here: what the watch recorded of the plug-in's file use, and what
    // changed on disk since the snapshot. Both are held against the same two allowed paths.
    std::vector<std::string> stray =
        vekWatch::StrayFileFindings(vekWatch::Files(), {autosave, savePath});
    for (std::string& unseen : UnseenCheckWrites(folders, context, {autosave, savePath}))
        stray.push_back(std::move(unseen));
    if (!stray.empty())
        return Fail(message,
                    stray[0] + (stray.size() > 1
                                    ? " (and " + UnsignedText(stray.size() - 1) + " more files)"
                                    : ""));
    return true;
}

// Sets the clock to each time in turn, lets the class back up one file and compares the name and
// bytes of what appears. The folder must already hold savedName with exactly the bytes in saved,
// and the caller must have made sure that the clock can be set.
bool BackupNamesAtSetTimes(ClassObject module, const std::filesystem::path& folder,
                           const std::string& savedName, const std::string& saved,
                           std::string* message) {
    // The times cover single digits that need padding, the first and last second of a year, and a
    // year of five digits, which %d writes in full.
    static const vekWatch::LocalTime kTimes[] = {
        {2003, 11, 6, 10, 5, 55},
        {2004, 1, 1, 0, 0, 0},
        {1999, 12, 31, 23, 59, 59},
        {12345, 7, 4, 8, 9, 10},
    };
    const std::string path = (folder / savedName).string();
    std::vector<char> target = vekDriver::WritableText(path);
    for (const vekWatch::LocalTime& time : kTimes) {
        char suffix[64];
        // For {2003, 11, 6, 10, 5, 55} the suffix is ".2003y11m06d_10_05_55", added after the
        // file's whole name, extension included.
        std::snprintf(suffix, sizeof suffix, ".%dy%02dm%02dd_%02d_%02d_%02d", time.year, time.month,
                      time.day, time.hour, time.minute, time.second);
        const std::string wanted = savedName + suffix;
        const std::vector<std::string> before = NamesIn(folder);
        vekWatch::SetClock(time);
        const int result = module.backup_file(target.data());
        // The set time is dropped straight after the call, before any return below, so no later
        // step runs under it.
        vekWatch::ClearClock();
        std::vector<std::string> made;
        // Only names that were not there before count as made. A backup written over an existing
        // file therefore shows up as none made.
        for (const std::string& name : NamesIn(folder))
            if (!std::binary_search(before.begin(), before.end(), name)) made.push_back(name);
        const std::string when = "at " + TimeText(time) + " (set through the plug-in's clock) ";
        if (result != 1 || made.size() != 1)
            return Fail(message, when + "backup_file returned " + IntText(result) + " and made " +
                                     UnsignedText(made.size()) + " files; it must make one, " +
                                     Quoted(wanted));
        if (made[0] != wanted)
            return Fail(
                message,
                when + "the backup is named " + Quoted(made[0]) + " where it must be " +
                    Quoted(wanted) +
                    ": the path and \".%dy%02dm%02dd_%02d_%02d_%02d\" of the local date and time");
        std::string copy, again, error;
        if (!ReadWholeFile((folder / made[0]).string(), &copy, &error) || copy != saved)
            return Fail(message,
                        when + "the backup " + Quoted(made[0]) + " does not hold the file's bytes");
        // The source is read again on each round, since a backup that is right could still have
        // been made by a call that altered the original.
        if (!ReadWholeFile(path, &again, &error) || again != saved)
            return Fail(message, when + "backup_file changed the file it copied");
        std::error_code removal;
        std::filesystem::remove(folder / made[0], removal);
    }
    return true;
}

bool CheckReleaseOrder(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    bool passed = false;
    if (!Watched({Group::kHeap}, &passed, message)) return passed;
    OrderFault fault;
    // The observer goes in only after the class is created and holds a pointer to the local fault,
    // so nothing may return between here and the call that takes it out.
    vekWatch::SetFreeObserver(TrackerStillHolds, &fault);
    SeededRandom random(context.seed);
    // A quarter of the usual world and a single frame are used here, as each observed free walks
    // the tracker's live blocks until a fault is found.
    MapParseResult map = RandomEntities(&random, kWatchedWorld / 4, kCheckClassName);
    std::string worldProblem;
    DriveWorld(session.Module(), map, kCheckClassName, 1, &worldProblem);
    session.DeleteClass();
    vekWatch::SetFreeObserver(nullptr, nullptr);
    if (fault.found) return Fail(message, fault.text);
    return true;
}

bool CheckBackupMissing(const CheckContext& context, std::string* message) {
    const std::filesystem::path folder(context.scratchFolder);
    CheckSession session;
    if (!session.OpenCreated(context, message, (folder / "vekcheck-present.txt").string()))
        return false;
    bool passed = false;
    if (!Watched({Group::kClock, Group::kFiles}, &passed, message)) return passed;
    std::vector<char> missing = vekDriver::WritableText((folder / "vekcheck-missing.txt").string());
    // Opening the session may already have read the clock and opened files, so the counts are
    // taken just before the call and only the difference is judged. Being unsigned, the difference
    // stays right even if a counter wraps.
    const uint32_t clockBefore = vekWatch::ClockReads();
    const uint32_t opensBefore = vekWatch::FileOpens();
    const std::size_t filesBefore = vekWatch::Files().size();
    const int result = session.Module().backup_file(missing.data());
    const uint32_t clockReads = vekWatch::ClockReads() - clockBefore;
    const uint32_t opens = vekWatch::FileOpens() - opensBefore;
    if (result != 0 || clockReads != 0 || opens != 0) {
        std::vector<vekWatch::FileUse> files = vekWatch::Files();
        // Drops the entries recorded before the call, so the message lists only the files that
        // backup_file itself touched. This relies on the watch adding new entries at the end.
        files.erase(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(filesBefore));
        return Fail(message, "backup_file of a path that names nothing returned " +
                                 IntText(result) + ", read the clock " + UnsignedText(clockReads) +
                                 (clockReads == 1 ? " time" : " times") + " and opened " +
                                 UnsignedText(opens) + (opens == 1 ? " file (" : " files (") +
                                 vekWatch::FileListing(files) +
                                 "); it must answer 0 before reading the clock or opening a file");
    }
    return true;
}

}  // namespace vekHost
