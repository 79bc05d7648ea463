// A whole new text for a file, by rename where that keeps the file what it
// was, else in place behind a guard (see KeptOverwrite.h).
#include "KeptOverwrite.h"

#include <stdio.h>
#include <string.h>

#include "vekQModule.h"

namespace {

// Side file names take two characters after the suffix, so that a target of
// 255 characters with its side file stays inside Windows' MAX_PATH.
constexpr char kSuffix[] = VEK_SAVE_TEMP_SUFFIX;
constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr uint32_t kLetterCount = sizeof kLetters - 1;
constexpr uint32_t kNameCount = kLetterCount * kLetterCount;

// A guard's first line: its state, then this. A guard still being filled
// says 'P' (the target is untouched yet); one that holds the whole previous
// text says 'K' (the target may hold any part of the new text).
constexpr char kGuardHeader[] = "P vek-save guard\n";  // written in one piece
constexpr size_t kGuardHeaderSize = sizeof kGuardHeader - 1;
constexpr char kFilling = 'P';
constexpr char kComplete = 'K';

// A whole header: 1; the start of one (a guard cut short): 0; none: -1.
int GuardHeader(const char* head, int32_t size) {
    if (size <= 0 || (head[0] != kFilling && head[0] != kComplete)) return -1;
    const size_t length = static_cast<size_t>(size) < kGuardHeaderSize ? static_cast<size_t>(size) : kGuardHeaderSize;
    if (memcmp(head + 1, kGuardHeader + 1, length - 1) != 0) return -1;
    return length == kGuardHeaderSize ? 1 : 0;
}

void NameOf(char* name, size_t size, const char* target, uint32_t n) {
    snprintf(name, size, "%s%s%c%c", target, kSuffix, kLetters[n / kLetterCount], kLetters[n % kLetterCount]);
}

// Copies what from holds from where it stands into to; false on a failure.
bool Copy(vekPlatform::File from, vekPlatform::File to, char* buffer, uint32_t size) {
    for (;;) {
        const int32_t got = vekPlatform::Read(from, buffer, size);
        if (got == 0) return true;
        if (got < 0 || !vekPlatform::WriteAll(to, buffer, static_cast<uint32_t>(got))) return false;
    }
}

// Moves past a guard's first line.
bool SkipGuardHeader(vekPlatform::File guard) {
    char head[kGuardHeaderSize];
    return vekPlatform::Rewind(guard) &&
           vekPlatform::Read(guard, head, sizeof head) == static_cast<int32_t>(sizeof head);
}

}  // namespace

KeptOverwrite::~KeptOverwrite() {
    if (out_ == vekPlatform::kNoFile) return;
    failed_ = true;
    Finish();
}

bool KeptOverwrite::Begin(const char* target, uint32_t createMode, const char* signature) {
    if (out_ != vekPlatform::kNoFile) return false;
    bool created = false;
    if (target == nullptr || target[0] == '\0') {
        vekPlatform::OpenForOverwrite(target, false, createMode, &created);  // keeps the reason
        return false;
    }
    signature_ = signature;
    failed_ = false;
    created_ = false;
    buffered_ = 0;
    if (!vekPlatform::FinalName(target, finalName_, sizeof finalName_)) return false;
    // Locked until Finish: another process saving this file waits here, and
    // may find the name given to a new file meanwhile (its save replaced
    // this one by rename), which is then the one to open and lock.
    for (int tries = 0;; ++tries) {
        target_ = vekPlatform::OpenForOverwrite(finalName_, false, createMode, &created);
        targetExists_ = target_ != vekPlatform::kNoFile;
        if (!targetExists_) break;
        const bool locked = vekPlatform::Lock(target_, true);
        if (!locked || tries == 100 || vekPlatform::IsNamed(target_, finalName_)) break;
        vekPlatform::Close(target_);
    }
    if (!targetExists_ && vekPlatform::PathExists(finalName_)) return false;  // there, and refused

    if (targetExists_ && vekPlatform::RegularFileSize(target_) < 0) {
        // A device: written as it comes, with nothing to keep.
        way_ = Way::kUnguarded;
        out_ = target_;
        return true;
    }
    // Private until it takes the target's owner and permissions.
    const vekPlatform::CreateResult side = TakeSideFile(targetExists_ ? 0600 : createMode);
    if (side == vekPlatform::CreateResult::kCreated) {
        if (!targetExists_ || (vekPlatform::ReplaceableByRename(target_) && vekPlatform::TakeLikeness(side_, target_))) {
            way_ = Way::kRename;
            out_ = side_;
            return true;
        }
        way_ = Way::kGuarded;
        if (!FillGuard()) {
            DropSideFile();
            vekPlatform::Close(target_);
            target_ = vekPlatform::kNoFile;
            return false;
        }
    } else if (side == vekPlatform::CreateResult::kNotAllowed) {
        way_ = Way::kUnguarded;
        if (!targetExists_) {
            target_ = vekPlatform::OpenForOverwrite(finalName_, true, createMode, &created_);
            if (target_ == vekPlatform::kNoFile) return false;
            vekPlatform::Lock(target_, true);
        } else {
            KeepInMemory();
        }
    } else {
        vekPlatform::Close(target_);
        target_ = vekPlatform::kNoFile;
        return false;
    }
    out_ = target_;
    if (!vekPlatform::Empty(target_)) failed_ = true;
    return true;
}

// The first free side file name, made and locked; on the way, and in the
// run of taken names after it, what killed saves left is cleared.
vekPlatform::CreateResult KeptOverwrite::TakeSideFile(uint32_t mode) {
    if (strlen(finalName_) + sizeof kSuffix + 2 > sizeof sideName_) return vekPlatform::CreateResult::kNotAllowed;
    bool taken = false;
    char name[kNameSize];
    for (uint32_t n = 0; n < kNameCount; ++n) {
        NameOf(name, sizeof name, finalName_, n);
        if (taken) {
            if (!vekPlatform::PathExists(name)) break;
            ClearLeftOver(name);
            continue;
        }
        vekPlatform::CreateResult result = TakeSideName(name, mode);
        if (result == vekPlatform::CreateResult::kNameTaken) {
            ClearLeftOver(name);
            result = TakeSideName(name, mode);
        }
        if (result == vekPlatform::CreateResult::kCreated) {
            memcpy(sideName_, name, sizeof sideName_);
            taken = true;
        } else if (result != vekPlatform::CreateResult::kNameTaken) {
            return result;
        }
    }
    return taken ? vekPlatform::CreateResult::kCreated : vekPlatform::CreateResult::kFailed;
}

vekPlatform::CreateResult KeptOverwrite::TakeSideName(const char* name, uint32_t mode) {
    vekPlatform::CreateResult result = vekPlatform::CreateResult::kFailed;
    const vekPlatform::File file = vekPlatform::CreateExclusive(name, mode, &result);
    if (file == vekPlatform::kNoFile) return result;
    // Another save found the new file first and is clearing it as left over.
    if (!vekPlatform::Lock(file, false) || !vekPlatform::IsNamed(file, name)) {
        vekPlatform::Close(file);
        return vekPlatform::CreateResult::kNameTaken;
    }
    side_ = file;
    return vekPlatform::CreateResult::kCreated;
}

// A side file nobody holds is what a killed save left: removed when it is
// plainly ours, its previous text put back first when it is a complete guard.
void KeptOverwrite::ClearLeftOver(const char* name) {
    const vekPlatform::File file = vekPlatform::OpenForReading(name);
    if (file == vekPlatform::kNoFile) return;
    if (!vekPlatform::Lock(file, false) || !vekPlatform::IsNamed(file, name)) {
        vekPlatform::Close(file);  // live, or gone meanwhile
        return;
    }
    char head[sizeof buffer_ < 256 ? sizeof buffer_ : 256];
    const int32_t got = vekPlatform::Read(file, head, sizeof head);
    bool ours = got == 0;
    const int guard = GuardHeader(head, got);
    if (guard == 0 || (guard == 1 && head[0] == kFilling)) {
        ours = true;  // the target was not touched yet
    } else if (guard == 1) {
        ours = target_ != vekPlatform::kNoFile && RestoreFromGuard(file);
    } else if (got > 0 && signature_ != nullptr && signature_[0] != '\0') {
        // Whole: a text is written in pieces of the buffer's size, the signature
        // within the first, so a file cut inside it is not one of ours.
        const size_t length = strlen(signature_);
        ours = static_cast<size_t>(got) >= length && memcmp(head, signature_, length) == 0;
    }
    vekPlatform::File left = file;
    if (ours) {
        vekPlatform::RemoveOpenFile(&left, name);
    } else {
        vekPlatform::Close(left);
    }
}

bool KeptOverwrite::RestoreFromGuard(vekPlatform::File guard) {
    return SkipGuardHeader(guard) && vekPlatform::Empty(target_) &&
           Copy(guard, target_, buffer_, sizeof buffer_) && vekPlatform::FlushToDisk(target_);
}

// False only when the guard could not be filled: then nothing may be
// written, as the previous text would have nowhere to survive.
bool KeptOverwrite::FillGuard() {
    // A file this process may write but not read (POSIX mode 0200) has a
    // text no guard can hold: it is written unguarded.
    const vekPlatform::File previous = vekPlatform::OpenForReading(finalName_);
    if (previous == vekPlatform::kNoFile) {
        DropSideFile();
        way_ = Way::kUnguarded;
        return true;
    }
    const char complete = kComplete;
    const bool kept = vekPlatform::WriteAll(side_, kGuardHeader, kGuardHeaderSize) &&
                      Copy(previous, side_, buffer_, sizeof buffer_) && vekPlatform::Rewind(side_) &&
                      vekPlatform::WriteAll(side_, &complete, 1) && vekPlatform::FlushToDisk(side_);
    vekPlatform::Close(previous);
    return kept;
}

void KeptOverwrite::KeepInMemory() {
    const int64_t size = vekPlatform::RegularFileSize(target_);
    if (size <= 0 || size > kKeptInMemory) return;
    kept_ = static_cast<char*>(vekPlatform::HeapAlloc(static_cast<size_t>(size)));
    const vekPlatform::File previous = vekPlatform::OpenForReading(finalName_);
    int64_t got = 0;
    while (kept_ != nullptr && previous != vekPlatform::kNoFile && got < size) {
        const uint32_t part = size - got > 65536 ? 65536u : static_cast<uint32_t>(size - got);
        const int32_t read = vekPlatform::Read(previous, kept_ + got, part);
        if (read <= 0) break;
        got += read;
    }
    vekPlatform::Close(previous);
    if (got == size) {
        keptSize_ = size;
        return;
    }
    vekPlatform::HeapFree(kept_);
    kept_ = nullptr;
}

void KeptOverwrite::DropSideFile() {
    if (side_ == vekPlatform::kNoFile) return;
    vekPlatform::RemoveOpenFile(&side_, sideName_);
    sideName_[0] = '\0';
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

void KeptOverwrite::WriteOnOneLine(const char* text, size_t maxLength) {
    const size_t length = vekTextLength(text, maxLength);
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        Write(text + start, i - start);
        Write(" ", 1);
        start = i + 1;
    }
    Write(text + start, length - start);
}

void KeptOverwrite::WriteFileContents(vekPlatform::File source) {
    if (failed_ || !Flush()) return;
    if (!Copy(source, out_, buffer_, sizeof buffer_)) failed_ = true;
}

bool KeptOverwrite::Flush() {
    if (!failed_ && buffered_ > 0 && !vekPlatform::WriteAll(out_, buffer_, buffered_)) failed_ = true;
    buffered_ = 0;
    return !failed_;
}

bool KeptOverwrite::PutPreviousTextBack() {
    if (way_ == Way::kGuarded) return SkipGuardHeader(side_) && vekPlatform::Empty(target_) &&
                                      Copy(side_, target_, buffer_, sizeof buffer_);
    if (kept_ == nullptr) return false;
    return vekPlatform::Empty(target_) && vekPlatform::WriteAll(target_, kept_, static_cast<uint32_t>(keptSize_));
}

bool KeptOverwrite::Finish() {
    if (out_ == vekPlatform::kNoFile) return false;
    bool whole = Flush();
    out_ = vekPlatform::kNoFile;
    if (way_ == Way::kRename) {
        whole = whole && vekPlatform::FlushToDisk(side_);
        // Closes both files; the side file stays locked until it has the
        // name, or until its name is gone.
        if (whole) {
            whole = vekPlatform::ReplaceWith(&side_, sideName_, &target_, finalName_, targetExists_);
        } else {
            vekPlatform::RemoveOpenFile(&side_, sideName_);
            vekPlatform::Close(target_);
        }
        side_ = vekPlatform::kNoFile;
        target_ = vekPlatform::kNoFile;
        return whole;
    }
    // The flush reports what a write-back would fail on, as a close might.
    if (whole && vekPlatform::RegularFileSize(target_) >= 0) whole = vekPlatform::FlushToDisk(target_);
    const bool guardStays = !whole && !PutPreviousTextBack() && way_ == Way::kGuarded;
    if (side_ != vekPlatform::kNoFile) {
        if (guardStays) {
            vekPlatform::Close(side_);
            side_ = vekPlatform::kNoFile;
        } else {
            // Emptied first: a kill before the name is gone leaves nothing
            // to put back. Still under the target's lock.
            vekPlatform::Empty(side_);
            DropSideFile();
        }
    }
    if (!vekPlatform::Close(target_)) whole = false;
    target_ = vekPlatform::kNoFile;
    vekPlatform::HeapFree(kept_);
    kept_ = nullptr;
    if (!whole && created_) vekPlatform::RemoveFile(finalName_);
    return whole;
}
