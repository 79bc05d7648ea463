// KeptOverwrite.h - writing a file's whole text again while keeping the
// file what it was: the same file, written in place, so its owner,
// permissions or attributes, security, hard links and the symbolic link
// that names it all stay, and a device such as /dev/null takes the text as
// it would from fopen(path, "w").
//
// The previous text is kept meanwhile in a guard file beside the target,
// made exclusively under the target's name plus VEK_SAVE_TEMP_SUFFIX and
// two more characters, and put back when the new text cannot be written
// whole. Where no guard can be made (a folder that takes no new names) the
// text is written in place unguarded, and a failure is still reported. The
// guard is removed on every path but one: when putting the previous text
// back failed, it is the one copy left of that text and stays.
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

    // Opens target (see vekPlatform::OpenForOverwrite; createMode is used
    // when it is made) and keeps its previous text in a guard. False when
    // the target cannot be written, or when its previous text could not be
    // kept although a guard could be made; the target is untouched then.
    // target must stay valid until Finish.
    bool Begin(const char* target, uint32_t createMode);

    // Bytes as they are.
    void Write(const char* bytes, size_t size);
    // Text of at most maxLength bytes, ended by its terminator or its size,
    // each '\n' written as the platform's text line break.
    void WriteText(const char* text, size_t maxLength = SIZE_MAX);
    // Everything that source holds from where it stands to its end.
    void WriteFileContents(vekPlatform::File source);

    // True when the whole new text is in the target. Otherwise the previous
    // text is back in it where a guard held it, and a file that Begin made
    // is removed.
    bool Finish();

private:
    bool MakeGuard();
    bool Flush();
    bool PutPreviousTextBack();

    // The object lives on its caller's stack. Together it stays well under
    // one 4 KiB page, so the Microsoft-ABI build needs no stack probe
    // (__chkstk, a compiler runtime helper the DLL cannot import). A target
    // whose guard name would not fit is written in place, unguarded.
    static constexpr size_t kNameSize = 1024 + 8;

    const char* target_ = nullptr;
    vekPlatform::File file_ = vekPlatform::kNoFile;
    vekPlatform::File guard_ = vekPlatform::kNoFile;
    bool created_ = false;
    bool failed_ = false;
    uint32_t buffered_ = 0;
    char guardName_[kNameSize] = {};
    char buffer_[1024];
};

#endif  // VEK_KEPT_OVERWRITE_H
