// vekQModule.h - tracked memory, the parameter record and the module class.
//
// Index
//   [sizes]   VEK_NAME_SIZE, VEK_MODULE_SIZE, VEK_FILE_SIZE, VEK_PARAM_TEXT_SIZE,
//             VEK_VALUE_TEXT_SIZE, VEK_CUSTOM_RENDER_SCRATCH_SIZE
//   [memory]  TrackedAlloc, TrackedFree, VEK_TRACKED_OPERATORS, VEK_NEW
//   [param]   PARAM_TYPE, vekParam, NewIntParam, NewColorParam
//   [module]  vekModuleClass: fields, the twenty virtual slots
//   [text]    vekCopyText, vekTextLength, vekFoldAsciiLetter, vekCompareNames
//
// The host reads vekParam and the module's fields at fixed byte offsets and
// calls the module through its virtual table by slot, so field order, field
// widths and slot order below are the host's and are checked after each
// declaration.
//
// Who owns what: a module owns its records from AddParam on and its table;
// the texts and records a module hands out stay its own, valid while it
// lives, and are never the caller's to free. Each declaration says what its
// result means.
#ifndef VEK_QMODULE_H
#define VEK_QMODULE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "vekAbi.h"
#include "vekEngine.h"

// ---- [sizes] ----------------------------------------------------------------
// Every fixed text of the SDK, in bytes, terminator included. The fields'
// widths are the host's; the layout checks below hold them to these numbers.

constexpr size_t VEK_NAME_SIZE = 64;    // a module's name and a record's name: 63 characters
constexpr size_t VEK_MODULE_SIZE = 64;  // a module's module text: 63 characters
constexpr size_t VEK_FILE_SIZE =
    256;  // a path: the autosave file, and the backup name built from it
constexpr size_t VEK_PARAM_TEXT_SIZE =
    64;  // a PARAM_STRING value's field: the most the host writes into it
constexpr size_t VEK_VALUE_TEXT_SIZE =
    256;  // a rendered value text: FormatValue's callers pass this many
// The scratch FormatValue lends a PARAM_CUSTOM routine, which is given no
// size, keeping what fits VEK_VALUE_TEXT_SIZE. Below one page, so that
// FormatValue's frame needs no stack probe in the Microsoft-ABI build.
constexpr size_t VEK_CUSTOM_RENDER_SCRATCH_SIZE = 2048;

// ---- [memory] ---------------------------------------------------------------

// A zero-filled block of at least size bytes at a fixed address, reported to
// the leak tracker with its tag; null (reported as a failure) when the
// platform refuses, null (unreported) for 0 bytes. The caller owns the block
// and gives it back with TrackedFree. sourceFile must outlive the library:
// pass __FILE__. [any SDK or plug-in code]
VEK_SDK_API void* TrackedAlloc(uint32_t size, const char* sourceFile, int sourceLine);
// Reports the release, then returns the block. Null is ignored. block must
// come from TrackedAlloc and not have been freed.
VEK_SDK_API void TrackedFree(void* block);
// The form a placement new-expression pairs with; the tag is ignored.
VEK_SDK_API void TrackedFree(void* block, const char* sourceFile, int sourceLine);

// Class-level allocation in tracked memory. The allocation function does not
// throw, so `VEK_NEW T(...)` yields null without running the constructor
// when no block comes back.
#define VEK_TRACKED_OPERATORS                                                                 \
    static void* operator new(size_t size, const char* sourceFile, int sourceLine) noexcept { \
        return TrackedAlloc(static_cast<uint32_t>(size), sourceFile, sourceLine);             \
    }                                                                                         \
    static void operator delete(void* block, const char* sourceFile, int sourceLine) {        \
        TrackedFree(block, sourceFile, sourceLine);                                           \
    }                                                                                         \
    static void operator delete(void* block) { TrackedFree(block); }

#define VEK_NEW new (__FILE__, __LINE__)

// ---- [param] ----------------------------------------------------------------

enum PARAM_TYPE : int32_t {
    PARAM_STRING = 1,  // value: a zero-terminated character field of the owner, of
                       // VEK_PARAM_TEXT_SIZE bytes (bind it with NewTextParam, vekPlugin.h)
    PARAM_INT = 2,     // value: int32_t
    PARAM_FLOAT = 3,   // value: float
    PARAM_COLOR = 4,   // value: uint32_t, alpha in bits 31-24, then red, green, blue
    PARAM_FLOAT2 = 5,  // value: 2 to 5 consecutive floats
    PARAM_FLOAT3 = 6,
    PARAM_FLOAT4 = 7,
    PARAM_FLOAT5 = 8,
    PARAM_INT2 = 9,  // value: 2 to 5 consecutive int32_t
    PARAM_INT3 = 10,
    PARAM_INT4 = 11,
    PARAM_INT5 = 12,
    PARAM_NOTEXT = 13,  // value: nothing the SDK reads
    PARAM_CUSTOM = 14,  // value: whatever the routine in extra expects
};

// A PARAM_CUSTOM record's renderer, whose address is in extra: the text
// buffer (VEK_CUSTOM_RENDER_SCRATCH_SIZE bytes), the value address, and 2.
// Its result is ignored.
typedef int (*vekParamRenderRoutine)(char* text, void* value, int mode);

// One named, typed parameter of a module. Made on the ordinary heap by the
// code that registers a module's parameters; owned by the module from
// AddParam on and deleted in the module's destructor. The value it points
// at belongs to the module.
class VEK_SDK_API vekParam {
public:
    // Each copies name, cut to VEK_NAME_SIZE - 1 characters, and keeps the
    // value's address; the value stays the owner's.
    vekParam(const char* name, char* text, intptr_t extra);       // PARAM_STRING
    vekParam(const char* name, int32_t* number, intptr_t extra);  // PARAM_INT
    vekParam(const char* name, float* number, intptr_t extra);    // PARAM_FLOAT
    vekParam(const char* name, uint32_t* color, intptr_t extra);  // PARAM_COLOR
    // Any code, 1 to 14 or not; value must not be null for 1 to 12.
    vekParam(const char* name, int32_t type, void* value, intptr_t extra);

    virtual ~vekParam();  // slot 0: frees the record alone, never the value

    // Writes the value's text, zero-terminated, into text, which holds
    // VEK_VALUE_TEXT_SIZE bytes. Longer texts are cut at the buffer's end.
    void FormatValue(char* text);

    // The ordinary heap, through the platform seam; null when it has no room.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    char name[VEK_NAME_SIZE];  // offset 4: at most 63 characters, always terminated
    int32_t type;              // offset 68: a PARAM_TYPE code
    void* value;               // offset 72: the bound value, a field of the owner
    intptr_t extra;            // offset 76: PARAM_CUSTOM's vekParamRenderRoutine; -1 otherwise
};
VEK_LAYOUT_CHECKS_BEGIN
VEK_CHECK_OFFSET32(vekParam, name, 4);
VEK_CHECK_WIDTH(vekParam, name, 64);
VEK_CHECK_FIELD(vekParam, name, type, 68, 4);
VEK_CHECK_FIELD(vekParam, type, value, 72, sizeof(void*));
VEK_CHECK_FIELD(vekParam, value, extra, 76, sizeof(void*));
VEK_CHECK_SIZE32(vekParam, 80);
VEK_LAYOUT_CHECKS_END

// A PARAM_INT or PARAM_COLOR record from the ordinary heap, or null when it
// has no room (nothing is reported).
VEK_SDK_API vekParam* NewIntParam(const char* name, int32_t* value, intptr_t extra);
VEK_SDK_API vekParam* NewColorParam(const char* name, uint32_t* value, intptr_t extra);

// ---- [module] ---------------------------------------------------------------

// Save and backup_file write a new text into a side file beside their
// target and rename it over the target, or, where that would change what
// the file is (more names, an owner they cannot give, a device), write the
// target in place and keep its previous text meanwhile in a side file, a
// guard. Side files are named the target's name, this suffix and two
// characters that make the name one nobody has; one a killed save left is
// cleared by the next save of that target. Short, so that a 255-character
// name with it stays inside Windows' MAX_PATH.
#define VEK_SAVE_TEMP_SUFFIX ".~"

// The base of every class a plug-in hands to the host: a named module with a
// number, a place in the host's module list, a holders' count and a table of
// parameters. Lives in tracked memory (create it with VEK_NEW); the host
// owns it and deletes it through the virtual destructor. [host, one thread]
class VEK_SDK_API vekModuleClass {
public:
    VEK_TRACKED_OPERATORS

    // classID 1, flags 1, no table, refCount 0; name, module, file and next
    // keep the zero fill of the tracked block.
    vekModuleClass();
    // The copy gets its own records, cloned from the source's; a value
    // address inside the source object points at the same offset inside
    // the copy. A table the copy cannot get leaves it empty (reported).
    vekModuleClass(const vekModuleClass& source);
    vekModuleClass& operator=(const vekModuleClass& source);

    // Deletes every record, releases the table, then returns the block.
    virtual ~vekModuleClass();  // slot 0
    // Takes ownership of param, null too, and appends it; grows the table
    // by ten when full. When it cannot grow (reported), param is deleted.
    virtual void AddParam(vekParam* param);  // slot 1
    // By name, A-Z folded, unsigned bytes; not stable; null entries last.
    virtual void SortParams();  // slot 2
    // Copies module, cut to VEK_MODULE_SIZE - 1 characters; null gives "".
    virtual void SetModule(char* module);  // slot 3
    // The module field itself, owned by the module.
    virtual char* GetModule();  // slot 4
    // Count up, count down: the count never destroys the module and has no
    // lower bound.
    virtual void AddRef();      // slot 5
    virtual void Release();     // slot 6
    virtual int GetRefCount();  // slot 7: refCount
    // The first record whose whole name equals name, A-Z folded, or the entry
    // at index from 0; null when there is none (a null name, an index < 0 or not
    // below paramCount). The record stays owned by the module.
    VEK_OVERLOADED_VIRTUAL_PAIR(virtual vekParam* GetParam(char* name);
                                ,                                        // slot 8: by name
                                virtual vekParam* GetParam(int index);)  // slot 9: by position
    // "\n%2d: %s = %s" on the console for every record, numbered from 1.
    virtual void PrintParams();  // slot 10
    // Completes the module after set-up: here sorts the table when bit 0 of
    // flags is set, and returns 0.
    virtual long Create();  // slot 11
    // Copies the three texts, each cut to its field, and stores next (not
    // owned); with a next module classID becomes next->classID + 1.
    virtual void Setup(char* name, char* file, char* module,
                       vekModuleClass* next);  // slot 12
    // The name field itself, owned by the module.
    virtual char* GetName();  // slot 13
    // The next module in the host's list, or null; not owned.
    virtual vekModuleClass* GetNext();           // slot 14
    virtual void SetNext(vekModuleClass* next);  // slot 15: classID stays
    // Writes nothing here; a hook for derived classes, called by no SDK code.
    virtual void PrintComments(FILE* stream);  // slot 16
    // Writes the autosave text to path, or to file when path is null (path is
    // not stored). 1 when the whole text is in the file; 0 when it cannot be
    // opened or written whole: a file Save made is removed, and an existing
    // one keeps its previous text (see VEK_SAVE_TEMP_SUFFIX). A kill at any
    // moment leaves the old text or the new one whole where the target is
    // replaced by rename; vekPlatform::LastErrorText says why a save failed.
    virtual int Save(char* path);  // slot 17
    // backup_file(file), through the virtual table.
    virtual int Backup();  // slot 18
    // Copies path to path + ".%dy%02dm%02dd_%02d_%02d_%02d" of the local
    // time, replacing a file of that name, written as Save writes. 1 when the
    // copy is whole; 0 when path is null or names nothing, the backup name
    // would pass VEK_FILE_SIZE - 1 characters, or the copy failed. The file
    // at path is only read.
    virtual int backup_file(char* path);  // slot 19

    // The members above that take a name, for a constant text such as a
    // string literal: each calls its slot, which reads the text and never
    // writes it. They are templates so that they are never exported (a
    // dllexport class exports its inline members, a template only when
    // instantiated on purpose): the DLL's export list and the virtual table
    // stay as the engine knows them. A derived class that overrides one of
    // the slots brings these back with `using vekModuleClass::GetParam;`.
    template <typename ConstText = const char*>
    vekParam* GetParam(const char* name) {
        return GetParam(const_cast<char*>(name));
    }
    template <typename ConstText = const char*>
    void SetModule(const char* module) {
        SetModule(const_cast<char*>(module));
    }
    template <typename ConstText = const char*>
    void Setup(const char* name, const char* file, const char* module, vekModuleClass* next) {
        Setup(const_cast<char*>(name), const_cast<char*>(file), const_cast<char*>(module), next);
    }
    template <typename ConstText = const char*>
    int Save(const char* path) {
        return Save(const_cast<char*>(path));
    }
    template <typename ConstText = const char*>
    int backup_file(const char* path) {
        return backup_file(const_cast<char*>(path));
    }

    uint32_t classID;              // offset 4
    char name[VEK_NAME_SIZE];      // offset 8
    char module[VEK_MODULE_SIZE];  // offset 72
    char file[VEK_FILE_SIZE];      // offset 136: the autosave file's path
    vekModuleClass* next;          // offset 392
    vekParam** params;   // offset 396: tracked array with room for paramCount rounded up to ten
    int32_t paramCount;  // offset 400
    uint8_t flags;       // offset 404: bit 0 sorts the table in Create
    int32_t refCount;    // offset 408

protected:
    // Re-points every record whose value lies inside [source, source + size)
    // to the same offset inside this object. Copies of derived classes call
    // it with their own size after the module part was copied.
    void RebindParams(const void* source, size_t size);
};
VEK_LAYOUT_CHECKS_BEGIN
VEK_CHECK_OFFSET32(vekModuleClass, classID, 4);
VEK_CHECK_WIDTH(vekModuleClass, classID, 4);
VEK_CHECK_FIELD(vekModuleClass, classID, name, 8, 64);
VEK_CHECK_FIELD(vekModuleClass, name, module, 72, 64);
VEK_CHECK_FIELD(vekModuleClass, module, file, 136, 256);
VEK_CHECK_FIELD(vekModuleClass, file, next, 392, sizeof(void*));
VEK_CHECK_FIELD(vekModuleClass, next, params, 396, sizeof(void*));
VEK_CHECK_FIELD(vekModuleClass, params, paramCount, 400, 4);
VEK_CHECK_FIELD(vekModuleClass, paramCount, flags, 404, 1);
VEK_CHECK_FIELD(vekModuleClass, flags, refCount, 408, 4);
VEK_CHECK_SIZE32(vekModuleClass, 412);
VEK_LAYOUT_CHECKS_END

// ---- [text] -----------------------------------------------------------------

// Copies source into a field of size bytes, cutting it to size - 1
// characters; the field always ends terminated. A null source gives "".
VEK_SDK_API void vekCopyText(char* field, size_t size, const char* source);
// The length of text, counting at most size bytes: the length of a field
// that may lack its terminator.
VEK_SDK_API size_t vekTextLength(const char* text, size_t size);
// A-Z to a-z, every other byte as it is, in every locale: how names are
// folded. Inline, so it is no export of the plug-in.
inline char vekFoldAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// Compares byte by byte as unsigned values after folding A-Z to a-z, in
// every locale: <0, 0 or >0.
VEK_SDK_API int vekCompareNames(const char* a, const char* b);

#endif  // VEK_QMODULE_H
