// KeptOverwrite.h - writing a file's whole text again so that a crash or a
// kill at any moment leaves it the whole old text or the whole new one,
// wherever that can be had without changing what the file is.
//
// Replaced by rename: the new text goes into a side file made exclusively
// beside the target, is written to the disk and put under the target's name
// at once (vekPlatform::ReplaceWith). Used for a new file and for a regular
// file with one name whose owner and permissions the side file can take; a
// symbolic link is followed and the file it finally names is replaced, so
// the link stays.
//
// Written in place, guarded: for everything else (a file with more names,
// one whose owner this user cannot give, a device such as /dev/null, a
// target a rename cannot replace: a mount point, EBUSY or EXDEV) the file
// itself is written again, so it stays the same file. Its previous text is
// kept meanwhile in a guard, a side file that begins with a line saying
// whether the copy is complete, and is put back when the new text cannot be
// written whole. A save killed meanwhile leaves the guard; the next save of
// that target finds it, puts the previous text back into the target when the
// copy was complete (the target may hold any part of the new text, the guard
// holds the whole old one), and removes it.
//
// Unguarded: where the folder takes no side file (permissions, a name too
// long) the text is written in place and the previous text, whatever its
// size, kept in memory to be put back on a failure.
//
// Written in place, the new text is held in memory until Finish, which
// first sets aside the disk's room for it (vekPlatform::Reserve), then
// writes it over the previous text from the start and only then cuts the
// file to its length: the previous text's room is never given up before
// the new text stands in it, so a full disk leaves the previous text whole.
// A device is written as the text comes.
//
// Side files are named the target's name, VEK_SAVE_TEMP_SUFFIX and two
// characters, and held locked while they are in use (vekPlatform::Lock),
// so a save tells a live one of another process from one a killed save
// left. One left behind is removed by the next save of its target when it
// is plainly one of ours: empty, a guard, or beginning with the signature
// the writer gives (the autosave heading). Any other file under such a name
// is the user's and stays. The target itself is locked for the whole
// save, so two processes saving one file end with one of their texts whole.
#ifndef VEK_KEPT_OVERWRITE_H
#define VEK_KEPT_OVERWRITE_H

#include <stddef.h>
#include <stdint.h>

#include "platform/vekPlatform.h"

// One overwrite, on the caller's stack: Begin, the writes, then Finish.
class KeptOverwrite {
public:
    KeptOverwrite() = default;
    // Finishes as failed an overwrite that Begin started and Finish did not.
    ~KeptOverwrite();
    KeptOverwrite(const KeptOverwrite&) = delete;
    KeptOverwrite& operator=(const KeptOverwrite&) = delete;

    // Opens target for a new text, which a new file gets with createMode's
    // permission bits. signature, when given, is how every text this writer
    // writes begins (at most 256 bytes). False when the target cannot be written, or when its
    // previous text could not be kept although a guard could be made; the
    // target is untouched then (vekPlatform::LastErrorText says why).
    // target and signature must stay valid until Finish.
    bool Begin(const char* target, uint32_t createMode, const char* signature = nullptr);

    // Bytes as they are.
    void Write(const char* bytes, size_t size);
    // Text of at most maxLength bytes, ended by its terminator or its size,
    // each '\n' written as the platform's text line break.
    void WriteText(const char* text, size_t maxLength = SIZE_MAX);
    // The same, kept on the line it is written on: each CR and LF it holds
    // is written as a blank.
    void WriteOnOneLine(const char* text, size_t maxLength);
    // Everything that source holds from where it stands to its end.
    void WriteFileContents(vekPlatform::File source);

    // True when the whole new text is in the target. Otherwise the target
    // has its previous text as it was, and no file that Begin made stays.
    bool Finish();

private:
    enum class Way { kRename, kGuarded, kUnguarded };

    vekPlatform::CreateResult TakeSideFile(uint32_t mode);
    vekPlatform::CreateResult TakeSideName(const char* name, uint32_t mode);
    void ClearLeftOver(const char* name);
    bool RestoreFromGuard(vekPlatform::File guard);
    bool BeginInPlace();
    bool FillGuard();
    void KeepInMemory();
    bool Flush();
    bool Hold(const char* bytes, uint32_t size);
    bool HoldFileContents(vekPlatform::File source);
    bool FinishByRename(bool whole);
    bool FallBackInPlace();
    bool FinishInPlace(bool whole);
    bool WriteOver();
    bool PutPreviousTextBack();
    void DropSideFile();

    // The object lives on its caller's stack. Together it stays well under
    // one 4 KiB page, so the Microsoft-ABI build needs no stack probe
    // (__chkstk, a compiler runtime helper the DLL cannot import). A target
    // whose side file name would not fit is written in place, unguarded.
    static constexpr size_t kNameSize = 1024 + 8;

    const char* signature_ = nullptr;
    Way way_ = Way::kUnguarded;
    vekPlatform::File target_ =
        vekPlatform::kNoFile;                        // the file named finalName_, when there is one
    vekPlatform::File out_ = vekPlatform::kNoFile;   // where the new text goes
    vekPlatform::File side_ = vekPlatform::kNoFile;  // the guard or the replacement
    char* kept_ = nullptr;                           // an unguarded save's previous text
    int64_t keptSize_ = 0;
    int64_t previousSize_ = 0;  // the target's size before an in-place write
    bool held_ = false;         // the new text goes to held_ until Finish
    char* heldText_ = nullptr;  // heap
    size_t heldSize_ = 0;
    size_t heldRoom_ = 0;
    bool targetExists_ = false;
    bool created_ = false;
    bool failed_ = false;
    uint32_t buffered_ = 0;
    char finalName_[kNameSize] = {};
    char sideName_[kNameSize] = {};
    char buffer_[1024];
};

#endif  // VEK_KEPT_OVERWRITE_H
