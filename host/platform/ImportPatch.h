// ImportPatch.h - pointing a loaded library's own imports at other
// functions, and naming an address of the process for a person.
//
// Only the library's import slots change (an ELF module's GOT entries of
// its JUMP_SLOT and GLOB_DAT relocations, a PE image's import address
// table), so its calls are redirected and nobody else's: the host and the
// other libraries keep calling the real functions.
//
// Two sides, chosen at build time: ImportPatchPosix.cpp, ImportPatchWin32.cpp.
#ifndef VEKHOST_PLATFORM_IMPORTPATCH_H
#define VEKHOST_PLATFORM_IMPORTPATCH_H

#include <cstddef>
#include <string>
#include <vector>

namespace vekHostPlatform {

struct ImportReplacement {
    const char* name;  // the imported function's name, undecorated ("malloc", "GetLocalTime")
    const void* replacement;  // what the library's slots for it are to hold
    // Where a side keeps what the library's slot held before, for a
    // replacement that passes its call on to the library's own function
    // (the library's C runtime need not be the host's). Null: the
    // replacement calls the host's function of the name. Once kept, a slot
    // of another library that holds a different function is left as it is.
    const void** original = nullptr;
};

// Empty when this side rewrites a library's imports; otherwise why it does
// not, for a check or a run to say the plug-in's calls are not watched.
std::string ImportPatchUnavailable();

// Points every import slot of library (an OpenLibrary handle) for each of
// the named functions at its replacement; a slot that holds the
// replacement already is left. (*replaced)[i] tells whether the library
// imports replacements[i].name at all and its slots now hold the
// replacement. False with the reason when the library's imports cannot be
// read or written; nothing need have changed.
bool ReplaceImports(void* library, const std::vector<ImportReplacement>& replacements,
                    std::vector<bool>* replaced, std::string* error);

// An address of a loaded module as a person reads it: "symbol+0x1c in
// libfoo.so", or "libfoo.so+0x1234" when no symbol covers it; the bare
// number when no module holds it.
std::string DescribeAddress(const void* address);

// True when address lies in a loaded module's image or on the calling
// thread's stack: no heap gave it.
bool IsImageOrStackAddress(const void* address);

}  // namespace vekHostPlatform

#endif  // VEKHOST_PLATFORM_IMPORTPATCH_H
