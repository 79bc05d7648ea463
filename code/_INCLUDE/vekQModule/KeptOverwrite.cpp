// An overwrite that keeps the file what it was, guarded by a copy of its
// previous text (see KeptOverwrite.h).
#include "KeptOverwrite.h"

#include <stdio.h>
#include <string.h>

#include "vekQModule.h"

namespace {

// Guard names take two characters after the suffix, so that a target of
// 255 characters with its guard stays inside Windows' MAX_PATH.
constexpr char kGuardSuffix[] = VEK_SAVE_TEMP_SUFFIX;
constexpr char kGuardLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr uint32_t kGuardLetterCount = sizeof kGuardLetters - 1;
constexpr uint32_t kGuardNameCount = kGuardLetterCount * kGuardLetterCount;

// Where the next search for a free guard name starts: where the last one
// ended, so names taken by earlier guards are not tried again first.
uint32_t nextGuardName = 0;

}  // namespace

KeptOverwrite::~KeptOverwrite() {
    if (file_ == vekPlatform::kNoFile) return;
    failed_ = true;
    Finish();
}

bool KeptOverwrite::Begin(const char* target, uint32_t createMode) {
    if (target == nullptr || target[0] == '\0' || file_ != vekPlatform::kNoFile) return false;
    target_ = target;
    failed_ = false;
    buffered_ = 0;
    file_ = vekPlatform::OpenForOverwrite(target, createMode, &created_);
    if (file_ == vekPlatform::kNoFile) return false;
    // Only a regular file with a text of its own has anything to keep.
    const bool hasText = !created_ && vekPlatform::RegularFileSize(file_) > 0;
    if (hasText && !MakeGuard()) {
        vekPlatform::Close(file_);
        file_ = vekPlatform::kNoFile;
        return false;
    }
    if (vekPlatform::RegularFileSize(file_) >= 0 && !vekPlatform::Empty(file_)) failed_ = true;
    return true;
}

// False only when a guard could be made but not filled: then nothing may be
// written, as the previous text would have nowhere to survive.
bool KeptOverwrite::MakeGuard() {
    const size_t length = strlen(target_);
    if (length + sizeof kGuardSuffix + 2 > sizeof guardName_) return true;  // unguarded
    vekPlatform::CreateResult result = vekPlatform::CreateResult::kNameTaken;
    for (uint32_t tried = 0; tried < kGuardNameCount && result == vekPlatform::CreateResult::kNameTaken; ++tried) {
        const uint32_t name = nextGuardName++ % kGuardNameCount;
        snprintf(guardName_, sizeof guardName_, "%s%s%c%c", target_, kGuardSuffix,
                 kGuardLetters[name / kGuardLetterCount], kGuardLetters[name % kGuardLetterCount]);
        guard_ = vekPlatform::CreateExclusive(guardName_, &result);
    }
    if (result == vekPlatform::CreateResult::kNotAllowed) {
        guardName_[0] = '\0';
        return true;  // unguarded, in place
    }
    if (result != vekPlatform::CreateResult::kCreated) {
        guardName_[0] = '\0';
        return false;
    }
    // A file this process may write but not read (POSIX mode 0200) has a
    // text no guard can hold: it is written unguarded.
    const vekPlatform::File previous = vekPlatform::OpenForReading(target_);
    bool kept = true;
    while (previous != vekPlatform::kNoFile) {
        const int32_t got = vekPlatform::Read(previous, buffer_, sizeof buffer_);
        if (got == 0) break;
        if (got < 0 || !vekPlatform::WriteAll(guard_, buffer_, static_cast<uint32_t>(got))) {
            kept = false;
            break;
        }
    }
    vekPlatform::Close(previous);
    if (previous == vekPlatform::kNoFile || !kept) {
        vekPlatform::Close(guard_);
        guard_ = vekPlatform::kNoFile;
        vekPlatform::RemoveFile(guardName_);
        guardName_[0] = '\0';
    }
    return kept;
}

void KeptOverwrite::Write(const char* bytes, size_t size) {
    while (size > 0 && !failed_) {
        if (buffered_ == sizeof buffer_ && !Flush()) return;
        size_t part = sizeof buffer_ - buffered_;
        if (part > size) part = size;
        memcpy(buffer_ + buffered_, bytes, part);
        buffered_ += static_cast<uint32_t>(part);
        bytes += part;
        size -= part;
    }
}

void KeptOverwrite::WriteText(const char* text, size_t maxLength) {
    const char* lineBreak = vekPlatform::TextLineBreak();
    const size_t lineBreakLength = strlen(lineBreak);
    const size_t length = vekTextLength(text, maxLength);
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != '\n') continue;
        Write(text + start, i - start);
        Write(lineBreak, lineBreakLength);
        start = i + 1;
    }
    Write(text + start, length - start);
}

void KeptOverwrite::WriteFileContents(vekPlatform::File source) {
    if (failed_ || !Flush()) return;
    for (;;) {
        const int32_t got = vekPlatform::Read(source, buffer_, sizeof buffer_);
        if (got == 0) return;
        if (got < 0 || !vekPlatform::WriteAll(file_, buffer_, static_cast<uint32_t>(got))) {
            failed_ = true;
            return;
        }
    }
}

bool KeptOverwrite::Flush() {
    if (!failed_ && buffered_ > 0 && !vekPlatform::WriteAll(file_, buffer_, buffered_)) failed_ = true;
    buffered_ = 0;
    return !failed_;
}

bool KeptOverwrite::PutPreviousTextBack() {
    if (!vekPlatform::Rewind(guard_) || !vekPlatform::Empty(file_)) return false;
    for (;;) {
        const int32_t got = vekPlatform::Read(guard_, buffer_, sizeof buffer_);
        if (got == 0) return true;
        if (got < 0 || !vekPlatform::WriteAll(file_, buffer_, static_cast<uint32_t>(got))) return false;
    }
}

bool KeptOverwrite::Finish() {
    if (file_ == vekPlatform::kNoFile) return false;
    bool whole = Flush();
    bool guardStays = false;
    if (!whole && guard_ != vekPlatform::kNoFile) guardStays = !PutPreviousTextBack();
    if (!vekPlatform::Close(file_)) {
        // Too late to put anything back: the guard keeps the previous text.
        guardStays = true;
        whole = false;
    }
    file_ = vekPlatform::kNoFile;
    if (guard_ != vekPlatform::kNoFile) {
        vekPlatform::Close(guard_);
        guard_ = vekPlatform::kNoFile;
        if (!guardStays) vekPlatform::RemoveFile(guardName_);
    }
    if (!whole && created_) vekPlatform::RemoveFile(target_);
    return whole;
}
