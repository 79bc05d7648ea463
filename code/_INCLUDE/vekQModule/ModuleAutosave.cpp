// The module autosave file and its timestamped backups.
//
// Both leave their target the whole old text or the whole new one, and the
// file it was (owner, permissions, links): KeptOverwrite.h.
#include <stdio.h>

#include "KeptOverwrite.h"
#include "platform/vekPlatform.h"
#include "vekQModule.h"

namespace {

// A new autosave file gets the permissions fopen would give it.
constexpr uint32_t kNewFileMode = 0666;

// How every autosave text begins: what a killed save left beside its target
// is known by it.
constexpr char kHeading[] = "// *** Module autosave ***";

}  // namespace

int vekModuleClass::Save(char* path) {
    const char* target = path != nullptr ? path : file;
    KeptOverwrite out;
    if (!out.Begin(target, kNewFileMode, kHeading)) {
        vekPlatform::HandBackLastError();
        return 0;
    }
    out.WriteText(kHeading);
    out.WriteText("\nmodule = ");
    // A text never starts a line of its own, which the next read would take
    // as another parameter: the format has no escape, so a line break in a
    // name or value is saved as a blank.
    out.WriteOnOneLine(module, sizeof module);
    char value[VEK_VALUE_TEXT_SIZE];
    // paramCount is read again at every step, as a renderer may change it.
    for (int32_t i = 0; i < paramCount; ++i) {
        vekParam* param = params[i];
        if (param == nullptr) continue;
        value[0] = '\0';
        param->FormatValue(value);
        out.WriteText(value[0] != '\0' ? "\n" : "\n//");
        out.WriteOnOneLine(param->name, sizeof param->name);
        out.WriteText(" = ");
        out.WriteOnOneLine(value, sizeof value);
    }
    if (out.Finish()) return 1;
    vekPlatform::HandBackLastError();
    return 0;
}

int vekModuleClass::Backup() { return backup_file(file); }

int vekModuleClass::backup_file(char* path) {
    // A path that names nothing answers before the clock is read or any
    // file is opened.
    if (path == nullptr || !vekPlatform::PathExists(path)) {
        if (path == nullptr) vekPlatform::Refuse("no file named");
        vekPlatform::HandBackLastError();
        return 0;
    }
    const vekPlatform::LocalTime now = vekPlatform::Now();
    char backup[VEK_FILE_SIZE];
    const int length = snprintf(backup, sizeof backup, "%s.%dy%02dm%02dd_%02d_%02d_%02d", path,
                                now.year, now.month, now.day, now.hour, now.minute, now.second);
    if (length < 0 || static_cast<size_t>(length) >= sizeof backup) {
        vekPlatform::Refuse("the backup's name would pass 255 characters");
        vekPlatform::HandBackLastError();
        return 0;
    }
    const vekPlatform::File source = vekPlatform::OpenForReading(path);
    if (source == vekPlatform::kNoFile) {
        vekPlatform::HandBackLastError();
        return 0;
    }
    bool made = false;
    {
        KeptOverwrite out;
        // A new backup is as private as the file it copies.
        if (out.Begin(backup, vekPlatform::PermissionBits(source))) {
            out.WriteFileContents(source);
            made = out.Finish();
        }
    }
    vekPlatform::Close(source);
    if (made) return 1;
    vekPlatform::HandBackLastError();
    return 0;
}
