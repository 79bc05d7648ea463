// The module's files: the autosave text Save writes, the copies Backup and
// backup_file make, and values that go through both and read back.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "common/ReadWholeFile.h"
#include "driver/ParameterWriter.h"
#include "params/ParamFile.h"
#include "platform/HostPlatform.h"
#include "vekhost/validate/SeededRandom.h"
#include "vekhost/validate/checks/CheckGroups.h"
#include "vekhost/validate/checks/support/CheckHelpers.h"
#include "vekhost/validate/checks/support/CheckRecords.h"
#include "vekhost/validate/checks/support/CheckSession.h"
#include "vekhost/validate/checks/support/RandomParams.h"
#include "vekhost/validate/checks/support/TextLines.h"
#include "watch/ImportWatch.h"

namespace vekHost {

using vekDriver::ClassObject;

namespace {

// Makes a module save and copy its parameters in the scratch folder and judges the files that
// result. A session is opened with the path to save to, and Save(nullptr) then writes there; a
// copy can be made only once that file exists, so saving comes first. The saved bytes are compared
// with text the host builds itself, the copies by name and content, and random values by sending
// them through the file into a second object and out again. The first difference ends a check.
std::string BackupSuffix(std::time_t when) {
    const std::tm* local = std::localtime(&when);
    // A time that cannot be turned into local time gives an empty suffix.
    if (local == nullptr) return std::string();
    char suffix[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions: tm_mon 0 is printed as
    // 01. All parts but the year are padded to two digits.
    std::snprintf(suffix, sizeof suffix, ".%dy%02dm%02dd_%02d_%02d_%02d", local->tm_year + 1900,
                  local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec);
    return suffix;
}

// The names in folder that begin with prefix, but for a save's temporary file.
std::vector<std::string> FilesBeginning(const std::filesystem::path& folder,
                                        const std::string& prefix) {
    std::vector<std::string> names;
    // With an error code a folder that cannot be opened does not throw; the loop runs zero times
    // and the list is empty.
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        // A name shorter than prefix compares as unequal, so it needs no test of its own.
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            name.find(VEK_SAVE_TEMP_SUFFIX) == std::string::npos)
            names.push_back(name);
    }
    return names;
}

// Lets two texts be compared apart from their line ends: "a\r\nb" and "a\nb" both become "a\nb".
std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The saved values of the types the host can write back, by name.
std::map<std::string, std::string> WritableValues(const ParamFileResult& file, ClassObject module) {
    // The values are copied into strings, so the map does not depend on the file result. If a name
    // is assigned twice, the later value stays.
    std::map<std::string, std::string> values;
    for (const ParamAssignment& assignment : file.assignments) {
        const std::string name(assignment.name);
        vekParam* param = Lookup(module, name);
        // Names the module does not know and types above PARAM_INT5 are left out, so the
        // comparison of two saves rests on values WriteParameter can be asked to set.
        if (param != nullptr && param->type >= PARAM_STRING && param->type <= PARAM_INT5)
            values[name] = std::string(assignment.value);
    }
    return values;
}

bool ReadBack(const std::string& path, ParamFileResult* file, std::string* message) {
    *file = ReadParamFile(path);
    if (!file->ok) return Fail(message, "the saved file does not read back: " + file->error);
    return true;
}

// The first copy of savedName beside it, named savedName + "." and more.
bool FindBackup(const std::filesystem::path& folder, const std::string& savedName,
                std::filesystem::path* backup) {
    // The dot keeps the saved file itself out of the search, since its own name does not begin
    // with savedName and a dot.
    const std::string prefix = savedName + ".";
    for (const std::string& name : FilesBeginning(folder, prefix)) {
        // A name that is the prefix and nothing more has no suffix, so it does not count as a
        // copy.
        if (name.size() > prefix.size()) {
            *backup = folder / name;
            return true;
        }
    }
    return false;
}

// The text the file should have held, beside the one it holds, for an author
// to compare when --keep keeps the scratch folder. Best effort: the check's
// message says what differs either way.
void WriteExpected(const std::string& path, const std::string& expected) {
    // Binary mode, because the text already has the platform's line ends and must not have them
    // translated again.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(expected.data(), 1, expected.size(), file);
    std::fclose(file);
}

}  // namespace

// Compares the saved file with the host's own rendering of the table, byte for byte, line ends
// included.
bool CheckSaveBytes(const CheckContext& context, std::string* message) {
    const std::string path =
        (std::filesystem::path(context.scratchFolder) / "vekcheck-autosave.txt").string();
    CheckSession session;
    if (!session.OpenCreated(context, message, path)) return false;
    ClassObject module = session.Module();
    const std::string lineEnd = vekHostPlatform::TextFileLineEnd();
    FormatSamples values;
    LentRecords lent(module);
    AddSamples(&lent, FormatSampleList(&values));
    // Twice: with the lent records, then without them into the same file,
    // which must hold only the second text.
    for (int pass = 1; pass <= 2; ++pass) {
        // Built again in each pass and before Save, because the table differs between the passes.
        const std::string expected = ExpectedAutosave(module, "validate", lineEnd);
        const int saved = module.Save(nullptr);
        if (saved != 1)
            return Fail(message, "Save(null) to " + path + " returned " + IntText(saved));
        std::string bytes, error;
        if (!ReadWholeFile(path, &bytes, &error)) return Fail(message, "Save returned 1: " + error);
        std::string problem = FirstDifference(bytes, expected, lineEnd, "autosave");
        // When the texts agree once carriage returns are gone, the line ends are the sole
        // difference, and saying so helps more than pointing at the first differing line.
        if (!problem.empty() && WithoutCarriageReturns(bytes) == WithoutCarriageReturns(expected))
            problem =
                std::string("the autosave file's line breaks are not a text-mode stream's (") +
                (lineEnd == "\n" ? "LF" : "CR LF") + " here)";
        if (!problem.empty()) {
            WriteExpected(
                (std::filesystem::path(context.scratchFolder) / "vekcheck-autosave.expected.txt")
                    .string(),
                expected);
            return Fail(message, (pass == 2 ? "saving again to the same file: " : "") + problem);
        }
        // Makes the second text shorter than the first. A Save that wrote over the old file
        // without cutting it off would leave the first text's tail behind and fail in pass 2.
        lent.Restore();
    }
    return true;
}

// Tries a file that does not exist first, then saves one and has it copied, judging the copy's
// name, its bytes and the source afterwards.
bool CheckBackupName(const CheckContext& context, std::string* message) {
    const std::filesystem::path folder(context.scratchFolder);
    const std::string savedName = "vekcheck-backup.txt";
    const std::string path = (folder / savedName).string();
    CheckSession session;
    if (!session.OpenCreated(context, message, path)) return false;
    ClassObject module = session.Module();

    const std::string missingName = "vekcheck-missing.txt";
    // backup_file takes a pointer to characters that may be written, so it gets a copy of the path
    // in a buffer of its own.
    std::vector<char> missing = vekDriver::WritableText((folder / missingName).string());
    const int missingResult = module.backup_file(missing.data());
    // Searched without a dot after the name, so creating the missing file itself is noticed as
    // well as a copy of it.
    if (missingResult != 0 || !FilesBeginning(folder, missingName).empty())
        return Fail(message, "backup_file of a file that does not exist returned " +
                                 IntText(missingResult) +
                                 " or made a file; it must return 0 and make nothing");

    // The copy needs a source, and the bytes read here are what both files are compared with at
    // the end.
    if (module.Save(nullptr) != 1) return Fail(message, "Save(null) to " + path + " returned 0");
    std::string saved, error;
    if (!ReadWholeFile(path, &saved, &error)) return Fail(message, "Save returned 1: " + error);
    // At local times the host sets, when the watch sees the plug-in's clock.
    if (vekWatch::Enabled() && vekWatch::Sees(vekWatch::Group::kClock))
        return BackupNamesAtSetTimes(module, folder, savedName, saved, message);
    std::vector<char> target = vekDriver::WritableText(path);
    // The name carries the second in which the copy was made, which the host cannot know exactly.
    // The times on either side of the call bound it.
    const std::time_t before = std::time(nullptr);
    const int result = module.backup_file(target.data());
    const std::time_t after = std::time(nullptr);
    if (result == 0) return Fail(message, "backup_file(" + path + ") returned 0");

    const std::vector<std::string> made = FilesBeginning(folder, savedName + ".");
    // The suffix of the earliest possible second, used as the example in the messages; the real
    // comparison is the loop below.
    const std::string wanted = savedName + BackupSuffix(before);
    if (made.size() != 1)
        return Fail(message, "backup_file made " + UnsignedText(made.size()) + " files beside " +
                                 savedName + "; it must make one, named like " + Quoted(wanted));
    bool named = false;
    // Every second of the span is tried, both ends included: 100 to 102 allows three names, and
    // equal times allow one.
    for (std::time_t second = before; second <= after && !named; ++second)
        named = made[0] == savedName + BackupSuffix(second);
    if (!named)
        return Fail(
            message,
            "the backup is named " + Quoted(made[0]) + "; made at that moment it must be " +
                Quoted(wanted) +
                ": the path and \".%dy%02dm%02dd_%02d_%02d_%02d\" of the local date and time");
    std::string copy, again;
    if (!ReadWholeFile((folder / made[0]).string(), &copy, &error) || copy != saved)
        return Fail(message, "the backup " + Quoted(made[0]) + " does not hold the file's bytes");
    // The source is read again, since a copy may be right while the file it came from was altered.
    if (!ReadWholeFile(path, &again, &error) || again != saved)
        return Fail(message, "backup_file changed the file it copied");
    return true;
}

// Follows random values on a full round: saved by one object, copied by Backup, read from the
// file, written into a second object and saved from there. The two saves are then compared value
// by value.
bool CheckSaveBackup(const CheckContext& context, std::string* message) {
    const std::filesystem::path folder(context.scratchFolder);
    const std::string savedName = std::string(kCheckClassName) + ".txt";
    const std::string savedPath = (folder / savedName).string();
    const std::string rereadPath = (folder / "reread.txt").string();

    CheckSession original;
    if (!original.OpenCreated(context, message, savedPath)) return false;
    SeededRandom random(context.seed);
    WriteRandomValues(original.Module(), &random, RandomTexts::kPrintable);
    const int saved = original.Module().Save(nullptr);
    if (saved != 1)
        return Fail(message, "Save(null) to " + savedPath + " returned " + IntText(saved));
    const int backedUp = original.Module().Backup();
    if (backedUp != 1)
        return Fail(message, "Backup() of " + savedPath + " returned " + IntText(backedUp));

    std::string savedText, backupText, error;
    if (!ReadWholeFile(savedPath, &savedText, &error))
        return Fail(message, "Save returned 1: " + error);
    std::filesystem::path backup;
    // Backup returns a number and no name, so the copy has to be found by how its name begins.
    if (!FindBackup(folder, savedName, &backup))
        return Fail(message, "Backup returned 1 but no copy of " + savedName + " is there");
    if (!ReadWholeFile(backup.string(), &backupText, &error) || backupText != savedText)
        return Fail(message,
                    "the backup " + backup.filename().string() + " differs from the saved file");

    ParamFileResult first;
    if (!ReadBack(savedPath, &first, message)) return false;
    if (!first.hasModule || first.module != "validate")
        return Fail(message,
                    "the saved module line is " + Quoted(first.module) + ", not 'validate'");
    const std::map<std::string, std::string> values = WritableValues(first, original.Module());

    // A second object takes the saved values and saves them again: the
    // texts must come out as they went in.
    CheckSession copy;
    // Opened without a path to save to. The second file's path is handed to Save below, which
    // keeps the first file out of it.
    if (!copy.OpenCreated(context, message)) return false;
    for (const auto& [name, value] : values) {
        std::string reason;
        if (!WriteParameter(copy.Module(), name, value, &reason))
            return Fail(message,
                        "the saved value of " + Quoted(name) + " does not read back: " + reason);
    }
    std::vector<char> reread(rereadPath.begin(), rereadPath.end());
    // Save expects a C string, and a vector filled from a string's characters has no terminator of
    // its own.
    reread.push_back('\0');
    if (copy.Module().Save(reread.data()) != 1)
        return Fail(message, "Save(" + rereadPath + ") returned 0");
    ParamFileResult second;
    if (!ReadBack(rereadPath, &second, message)) return false;
    const std::map<std::string, std::string> again = WritableValues(second, copy.Module());
    // Goes by the first save's names, so a name found in the second save alone is not reported.
    // Values are compared as text and must come back in the same spelling.
    for (const auto& [name, value] : values) {
        const auto found = again.find(name);
        if (found == again.end())
            return Fail(message, Quoted(name) + " was saved, then lost on reading back");
        if (found->second != value)
            return Fail(message, Quoted(name) + " was saved as " + Quoted(value) +
                                     " and read back as " + Quoted(found->second));
    }
    return true;
}

}  // namespace vekHost
