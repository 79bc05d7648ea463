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
    const size_t length =
        static_cast<size_t>(size) < kGuardHeaderSize ? static_cast<size_t>(size) : kGuardHeaderSize;
    if (memcmp(head + 1, kGuardHeader + 1, length - 1) != 0) return -1;
    return length == kGuardHeaderSize ? 1 : 0;
}

void NameOf(char* name, size_t size, const char* target, uint32_t n) {
    snprintf(name, size, "%s%s%c%c", target, kSuffix, kLetters[n / kLetterCount],
             kLetters[n % kLetterCount]);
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

// A guard's text written over the target from its start, the target then
// cut to that length: the room its previous text took is never given up
// first, so putting it back needs no more of the disk.
bool CopyOver(vekPlatform::File guard, vekPlatform::File target, char* buffer, uint32_t size) {
    if (!SkipGuardHeader(guard) || !vekPlatform::Rewind(target)) return false;
    int64_t length = 0;
    for (;;) {
        const int32_t got = vekPlatform::Read(guard, buffer, size);
        if (got == 0) break;
        if (got < 0 || !vekPlatform::WriteAll(target, buffer, static_cast<uint32_t>(got)))
            return false;
        length += got;
    }
    return vekPlatform::SetSize(target, length);
}

// WriteAll for a text of any size.
bool WriteAllOf(vekPlatform::File file, const char* bytes, int64_t size) {
    while (size > 0) {
        const uint32_t part = size > (1 << 30) ? (1u << 30) : static_cast<uint32_t>(size);
        if (!vekPlatform::WriteAll(file, bytes, part)) return false;
        bytes += part;
        size -= part;
    }
    return true;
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
        if (!targetExists_ || (vekPlatform::ReplaceableByRename(target_) &&
                               vekPlatform::TakeLikeness(side_, target_))) {
            way_ = Way::kRename;
            out_ = side_;
            return true;
        }
        way_ = Way::kGuarded;
        return BeginInPlace();
    }
    if (side == vekPlatform::CreateResult::kNotAllowed) {
        way_ = Way::kUnguarded;
        if (targetExists_) return BeginInPlace();
        // Nothing to keep: the new file takes the text as it comes, and
        // goes again when it cannot take it whole.
        target_ = vekPlatform::OpenForOverwrite(finalName_, true, createMode, &created_);
        if (target_ == vekPlatform::kNoFile) return false;
        vekPlatform::Lock(target_, true);
        out_ = target_;
        if (!vekPlatform::Empty(target_)) failed_ = true;
        return true;
    }
    vekPlatform::Close(target_);
    target_ = vekPlatform::kNoFile;
    return false;
}

// The target is written again in place at Finish; until then the new text
// is held in memory and the previous one kept, in the guard side_ when the
// way is guarded, in memory when it is not.
bool KeptOverwrite::BeginInPlace() {
    if (way_ == Way::kGuarded && !FillGuard()) {
        DropSideFile();
        vekPlatform::Close(target_);
        target_ = vekPlatform::kNoFile;
        return false;
    }
    if (way_ == Way::kUnguarded) KeepInMemory();
    previousSize_ = vekPlatform::RegularFileSize(target_);
    held_ = true;
    out_ = target_;
    return true;
}

// The first free side file name, made and locked; on the way, and in the
// run of taken names after it, what killed saves left is cleared.
vekPlatform::CreateResult KeptOverwrite::TakeSideFile(uint32_t mode) {
    if (strlen(finalName_) + sizeof kSuffix + 2 > sizeof sideName_)
        return vekPlatform::CreateResult::kNotAllowed;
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
    return CopyOver(guard, target_, buffer_, sizeof buffer_) && vekPlatform::FlushToDisk(target_);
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
                      Copy(previous, side_, buffer_, sizeof buffer_) &&
                      vekPlatform::Rewind(side_) && vekPlatform::WriteAll(side_, &complete, 1) &&
                      vekPlatform::FlushToDisk(side_);
    vekPlatform::Close(previous);
    return kept;
}

void KeptOverwrite::KeepInMemory() {
    const int64_t size = vekPlatform::RegularFileSize(target_);
    if (size <= 0 || static_cast<uint64_t>(size) > SIZE_MAX) return;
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
    if (held_ ? !HoldFileContents(source) : !Copy(source, out_, buffer_, sizeof buffer_))
        failed_ = true;
}

bool KeptOverwrite::Flush() {
    if (!failed_ && buffered_ > 0) {
        if (held_ ? !Hold(buffer_, buffered_) : !vekPlatform::WriteAll(out_, buffer_, buffered_))
            failed_ = true;
    }
    buffered_ = 0;
    return !failed_;
}

// Adds bytes to the text held for an in-place write, its room doubled as it
// fills; false when the heap refuses.
bool KeptOverwrite::Hold(const char* bytes, uint32_t size) {
    if (heldRoom_ - heldSize_ < size) {
        size_t room = heldRoom_ == 0 ? 4096 : heldRoom_;
        while (room - heldSize_ < size) {
            if (room > SIZE_MAX / 2) return false;
            room *= 2;
        }
        char* grown = static_cast<char*>(vekPlatform::HeapAlloc(room));
        if (grown == nullptr) {
            vekPlatform::Refuse("not enough memory to hold the new text");
            return false;
        }
        if (heldSize_ > 0) memcpy(grown, heldText_, heldSize_);
        vekPlatform::HeapFree(heldText_);
        heldText_ = grown;
        heldRoom_ = room;
    }
    memcpy(heldText_ + heldSize_, bytes, size);
    heldSize_ += size;
    return true;
}

bool KeptOverwrite::HoldFileContents(vekPlatform::File source) {
    for (;;) {
        const int32_t got = vekPlatform::Read(source, buffer_, sizeof buffer_);
        if (got == 0) return true;
        if (got < 0 || !Hold(buffer_, static_cast<uint32_t>(got))) return false;
    }
}

// Over the same room the previous text took, which the in-place write
// never gave up.
bool KeptOverwrite::PutPreviousTextBack() {
    if (way_ == Way::kGuarded) return CopyOver(side_, target_, buffer_, sizeof buffer_);
    if (kept_ == nullptr) return false;
    return vekPlatform::Rewind(target_) && WriteAllOf(target_, kept_, keptSize_) &&
           vekPlatform::SetSize(target_, keptSize_);
}

bool KeptOverwrite::Finish() {
    if (out_ == vekPlatform::kNoFile) return false;
    const bool whole = Flush();
    out_ = vekPlatform::kNoFile;
    return way_ == Way::kRename ? FinishByRename(whole) : FinishInPlace(whole);
}

bool KeptOverwrite::FinishByRename(bool whole) {
    whole = whole && vekPlatform::FlushToDisk(side_);
    // Closes both files; the side file stays locked until it has the name,
    // or until its name is gone.
    if (whole && vekPlatform::ReplaceWith(&side_, sideName_, &target_, finalName_, targetExists_))
        return true;
    if (whole && targetExists_ && vekPlatform::RenameRefusedHere()) {
        if (FallBackInPlace()) return FinishInPlace(true);
        whole = false;
    }
    if (side_ != vekPlatform::kNoFile) {
        vekPlatform::RemoveOpenFile(&side_, sideName_);
    } else if (sideName_[0] != '\0') {
        vekPlatform::RemoveFile(sideName_);
    }
    sideName_[0] = '\0';
    vekPlatform::Close(target_);
    target_ = vekPlatform::kNoFile;
    vekPlatform::HeapFree(heldText_);
    heldText_ = nullptr;
    heldSize_ = heldRoom_ = 0;
    held_ = false;
    return false;
}

// The rename was refused for good (a mount point): the new text, whole in
// the side file, is taken into memory and written in place behind a guard.
// False when that cannot start; the target is then as it was.
bool KeptOverwrite::FallBackInPlace() {
    vekPlatform::File text =
        side_ != vekPlatform::kNoFile ? side_ : vekPlatform::OpenForReading(sideName_);
    held_ = true;
    bool taken =
        text != vekPlatform::kNoFile && vekPlatform::Rewind(text) && HoldFileContents(text);
    if (side_ == vekPlatform::kNoFile) vekPlatform::Close(text);
    if (side_ != vekPlatform::kNoFile) {
        DropSideFile();
    } else {
        vekPlatform::RemoveFile(sideName_);
        sideName_[0] = '\0';
    }
    if (taken && target_ == vekPlatform::kNoFile) {
        // Closed for the rename: opened and locked again, still the file it was.
        bool created = false;
        target_ = vekPlatform::OpenForOverwrite(finalName_, false, 0, &created);
        taken = target_ != vekPlatform::kNoFile && vekPlatform::Lock(target_, true) &&
                vekPlatform::IsNamed(target_, finalName_) &&
                vekPlatform::RegularFileSize(target_) >= 0;
    }
    if (!taken) return false;
    const vekPlatform::CreateResult side = TakeSideFile(0600);
    if (side == vekPlatform::CreateResult::kCreated) {
        way_ = Way::kGuarded;
    } else if (side == vekPlatform::CreateResult::kNotAllowed) {
        way_ = Way::kUnguarded;
    } else {
        return false;
    }
    if (!BeginInPlace()) return false;  // closes the target
    out_ = vekPlatform::kNoFile;
    return true;
}

bool KeptOverwrite::FinishInPlace(bool whole) {
    if (held_) {
        whole = whole && WriteOver();
    } else if (whole && vekPlatform::RegularFileSize(target_) >= 0) {
        // The flush reports what a write-back would fail on, as a close might.
        whole = vekPlatform::FlushToDisk(target_);
    }
    const bool guardStays = !whole && held_ && !PutPreviousTextBack() && way_ == Way::kGuarded;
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
    vekPlatform::HeapFree(heldText_);
    heldText_ = nullptr;
    heldSize_ = heldRoom_ = 0;
    held_ = false;
    if (!whole && created_) vekPlatform::RemoveFile(finalName_);
    return whole;
}

// The held text over the previous one: its room set aside first, so that a
// full disk refuses before a byte is written; written from the start; the
// file cut to its length last. A failure past the first byte is put right
// by PutPreviousTextBack.
bool KeptOverwrite::WriteOver() {
    const int64_t size = static_cast<int64_t>(heldSize_);
    bool reserved = false;
    if (!vekPlatform::Reserve(target_, size, &reserved)) {
        // Win32 may have moved the end of file before it found no room.
        if (vekPlatform::RegularFileSize(target_) != previousSize_)
            vekPlatform::SetSize(target_, previousSize_);
        return false;
    }
    return vekPlatform::Rewind(target_) && WriteAllOf(target_, heldText_, size) &&
           vekPlatform::SetSize(target_, size) && vekPlatform::FlushToDisk(target_);
}
