// The module autosave file and its timestamped backups.
//
// Both write beside their target and rename over it only once the whole
// file is on disk, so a failure never costs the previous file.
#include <stdio.h>
#include <string.h>

#include "platform/vekPlatform.h"
#include "vekQModule.h"

namespace {

constexpr char kTempSuffix[] = VEK_SAVE_TEMP_SUFFIX;
// Room for a target path and the temporary suffix. Paths longer than that
// are refused.
constexpr size_t kTempNameSize = 1024;

bool TempNameFor(const char* target, char (&temp)[kTempNameSize]) {
    int length = snprintf(temp, sizeof temp, "%s%s", target, kTempSuffix);
    return length > 0 && static_cast<size_t>(length) < sizeof temp;
}

void WriteField(FILE* stream, const char* field, size_t size) {
    fwrite(field, 1, vekTextLength(field, size), stream);
}

}  // namespace

int vekModuleClass::Save(char* path) {
    const char* target = path != nullptr ? path : file;
    if (target[0] == '\0' || !vekPlatform::CanReplace(target)) return 0;
    char temp[kTempNameSize];
    if (!TempNameFor(target, temp)) return 0;

    FILE* stream = fopen(temp, "wt");
    if (stream == nullptr) return 0;
    fputs("// *** Module autosave ***", stream);
    fputs("\nmodule = ", stream);
    WriteField(stream, module, sizeof module);
    char value[VEK_VALUE_TEXT_SIZE];
    // paramCount is read again at every step, as a renderer may change it.
    for (int32_t i = 0; i < paramCount; ++i) {
        vekParam* param = params[i];
        if (param == nullptr) continue;
        value[0] = '\0';
        param->FormatValue(value);
        fputs(value[0] != '\0' ? "\n" : "\n//", stream);
        WriteField(stream, param->name, sizeof param->name);
        fputs(" = ", stream);
        fputs(value, stream);
    }
    bool written = ferror(stream) == 0;
    written = fflush(stream) == 0 && written;
    written = fclose(stream) == 0 && written;
    if (!written || !vekPlatform::RenameReplacing(temp, target)) {
        vekPlatform::RemoveFile(temp);
        return 0;
    }
    return 1;
}

int vekModuleClass::Backup() { return backup_file(file); }

int vekModuleClass::backup_file(char* path) {
    if (path == nullptr || !vekPlatform::PathExists(path)) return 0;
    const vekPlatform::LocalTime now = vekPlatform::Now();
    char backup[256];
    int length = snprintf(backup, sizeof backup, "%s.%dy%02dm%02dd_%02d_%02d_%02d", path,
                               now.year, now.month, now.day, now.hour, now.minute, now.second);
    if (length < 0 || static_cast<size_t>(length) >= sizeof backup) return 0;
    if (!vekPlatform::CanReplace(backup)) return 0;
    char temp[kTempNameSize];
    if (!TempNameFor(backup, temp)) return 0;
    if (!vekPlatform::CopyReplacing(path, temp) || !vekPlatform::RenameReplacing(temp, backup)) {
        vekPlatform::RemoveFile(temp);
        return 0;
    }
    return 1;
}
