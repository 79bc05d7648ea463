// vekModuleClass: the parameter table, naming, linking and counting.
#include <stdlib.h>
#include <string.h>

#include "vekQModule.h"

namespace {

// Room the table has for count entries: count rounded up to ten.
uint32_t TableRoom(int32_t count) { return static_cast<uint32_t>((count + 9) / 10 * 10); }

// qsort's order of two table entries: by name, null entries last.
int CompareEntriesByName(const void* left, const void* right) {
    const vekParam* a = *static_cast<vekParam* const*>(left);
    const vekParam* b = *static_cast<vekParam* const*>(right);
    if (a == nullptr || b == nullptr) return (a == nullptr) - (b == nullptr);
    return vekCompareNames(a->name, b->name);
}

// Deletes every record of the module's table and releases the table.
void DeleteTable(vekModuleClass& module) {
    for (int32_t i = 0; i < module.paramCount; ++i) delete module.params[i];
    TrackedFree(module.params);
    module.params = nullptr;
    module.paramCount = 0;
}

// Gives target a table of its own holding clones of source's records, their
// values still those of source.
void CloneTable(vekModuleClass& target, const vekModuleClass& source) {
    target.params = nullptr;
    target.paramCount = 0;
    if (source.params == nullptr || source.paramCount <= 0) return;
    auto table = static_cast<vekParam**>(
        TrackedAlloc(TableRoom(source.paramCount) * static_cast<uint32_t>(sizeof(vekParam*)),
                     __FILE__, __LINE__));
    if (table == nullptr) return;  // reported; the copy starts with an empty table
    for (int32_t i = 0; i < source.paramCount; ++i) {
        const vekParam* original = source.params[i];
        // A record the heap cannot clone stays a null entry, which every
        // table operation skips.
        table[i] = original ? new vekParam(*original) : nullptr;
    }
    target.params = table;
    target.paramCount = source.paramCount;
}

}  // namespace

vekModuleClass::vekModuleClass()
    : classID(1), params(nullptr), paramCount(0), flags(1), refCount(0) {
    // name, module, file and next keep what the zero-filled block holds.
}

vekModuleClass::vekModuleClass(const vekModuleClass& source)
    : classID(source.classID),
      next(source.next),
      params(nullptr),
      paramCount(0),
      flags(source.flags),
      refCount(source.refCount) {
    memcpy(name, source.name, sizeof name);
    memcpy(module, source.module, sizeof module);
    memcpy(file, source.file, sizeof file);
    CloneTable(*this, source);
    RebindParams(&source, sizeof(vekModuleClass));
}

vekModuleClass& vekModuleClass::operator=(const vekModuleClass& source) {
    if (this == &source) return *this;
    DeleteTable(*this);
    classID = source.classID;
    memcpy(name, source.name, sizeof name);
    memcpy(module, source.module, sizeof module);
    memcpy(file, source.file, sizeof file);
    next = source.next;
    flags = source.flags;
    refCount = source.refCount;
    CloneTable(*this, source);
    RebindParams(&source, sizeof(vekModuleClass));
    return *this;
}

vekModuleClass::~vekModuleClass() { DeleteTable(*this); }

void vekModuleClass::RebindParams(const void* source, size_t size) {
    const auto begin = reinterpret_cast<uintptr_t>(source);
    for (int32_t i = 0; i < paramCount; ++i) {
        vekParam* param = params[i];
        if (param == nullptr) continue;
        const auto address = reinterpret_cast<uintptr_t>(param->value);
        if (address >= begin && address - begin < size)
            param->value = reinterpret_cast<char*>(this) + (address - begin);
    }
}

void vekModuleClass::AddParam(vekParam* param) {
    if (paramCount % 10 == 0) {
        auto grown = static_cast<vekParam**>(TrackedAlloc(
            static_cast<uint32_t>((paramCount + 10) * static_cast<int32_t>(sizeof(vekParam*))),
            __FILE__, __LINE__));
        if (grown == nullptr) {
            // The failure is reported; the module owns the record from this
            // call on, so it goes rather than leaks, and the table stays.
            delete param;
            return;
        }
        if (params != nullptr) memcpy(grown, params, paramCount * sizeof(vekParam*));
        TrackedFree(params);
        params = grown;
    }
    params[paramCount++] = param;
}

void vekModuleClass::SortParams() {
    if (params == nullptr || paramCount <= 1) return;
    qsort(params, static_cast<size_t>(paramCount), sizeof *params, CompareEntriesByName);
}

void vekModuleClass::SetModule(char* text) { vekCopyText(module, sizeof module, text); }

char* vekModuleClass::GetModule() { return module; }

void vekModuleClass::AddRef() { ++refCount; }

void vekModuleClass::Release() { --refCount; }

int vekModuleClass::GetRefCount() { return refCount; }

vekParam* vekModuleClass::GetParam(char* text) {
    if (text == nullptr) return nullptr;
    for (int32_t i = 0; i < paramCount; ++i) {
        vekParam* param = params[i];
        if (param != nullptr && vekCompareNames(param->name, text) == 0) return param;
    }
    return nullptr;
}

vekParam* vekModuleClass::GetParam(int index) {
    if (params == nullptr || index < 0 || index >= paramCount) return nullptr;
    return params[index];
}

void vekModuleClass::PrintParams() {
    char value[VEK_VALUE_TEXT_SIZE];
    for (int32_t i = 0; i < paramCount; ++i) {
        vekParam* param = params[i];
        if (param == nullptr) continue;
        param->FormatValue(value);
        vekConsole_Print("\n%2d: %s = %s", i + 1, param->name, value);
    }
}

long vekModuleClass::Create() {
    if (flags & 1) SortParams();
    return 0;
}

void vekModuleClass::Setup(char* newName, char* newFile, char* newModule, vekModuleClass* newNext) {
    vekCopyText(name, sizeof name, newName);
    vekCopyText(file, sizeof file, newFile);
    vekCopyText(module, sizeof module, newModule);
    next = newNext;
    if (newNext != nullptr) classID = newNext->classID + 1;
}

char* vekModuleClass::GetName() { return name; }

vekModuleClass* vekModuleClass::GetNext() { return next; }

void vekModuleClass::SetNext(vekModuleClass* newNext) { next = newNext; }

void vekModuleClass::PrintComments(FILE* /*stream*/) {}
