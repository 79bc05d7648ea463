// ClassObject.h - a plug-in's class object and its objects, reached the way
// the engine reaches them: each operation is a call of its slot in the
// object's virtual table, each field a read at its offset. No call goes
// through the SDK's class declarations, so the plug-in may come from any
// compiler whose layout the driver knows (SlotTables.h).
//
// Index
//   [class]  ClassObject: vekModuleClass's, vekObjClass's and vekCustomClass's
//            operations; the module's fields
//   [obj]    ObjObject: vekObj's operations
#ifndef VEKHOST_DRIVER_CLASSOBJECT_H
#define VEKHOST_DRIVER_CLASSOBJECT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "binary/SlotTables.h"
#include "vekEngine.h"
#include "vekQModule.h"

namespace vekDriver {

class ObjObject;

// ---- [class] ----------------------------------------------------------------

// A borrowed view: the host owns the object and ends it with Delete. Null
// views answer false to IsNull's opposite and must not be called.
class ClassObject {
public:
    ClassObject() = default;
    ClassObject(void* object, const SlotLayout* layout) : object_(object), layout_(layout) {}

    bool IsNull() const { return object_ == nullptr; }
    void* Address() const { return object_; }
    const SlotLayout& Layout() const { return *layout_; }

    // vekModuleClass, slots 0-19.
    void Delete();  // the deleting destructor; the view is null afterwards
    void AddParam(vekParam* param);
    void SortParams();
    void SetModule(char* module);
    char* GetModule();
    void AddRef();
    void Release();
    int GetRefCount();
    vekParam* GetParam(char* name);
    vekParam* GetParam(int index);
    void PrintParams();
    long Create();
    void Setup(char* name, char* file, char* module, void* next);
    char* GetName();
    void* GetNext();
    void SetNext(void* next);
    void PrintComments(std::FILE* stream);
    int Save(char* path);
    int Backup();
    int backup_file(char* path);

    // vekObjClass, slots 20-28.
    ObjObject CreateObj();
    int Identify(char* type);
    void ParamChanged(vekParam* param);
    void PrintInfo();
    void LoadData(unsigned char* data);
    void SaveData(unsigned char* data);
    uint32_t GetDataSize();
    uint32_t GetClassID();
    void SetClassID(uint32_t id);

    // vekCustomClass, slots 29-31.
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource);
    long CreateCustomDynamic(float* values);
    long CreateCustomDynamicEvent(float* values);

    // Identify("custom") answers 1: the object takes static entities.
    bool IsCustomClass();

    // Fields, read at the module's offsets.
    uint32_t ClassIDField() const;
    std::string NameField() const;    // at most VEK_NAME_SIZE - 1 characters
    std::string ModuleField() const;  // at most VEK_MODULE_SIZE - 1
    std::string FileField() const;    // at most VEK_FILE_SIZE - 1
    int32_t ParamCountField() const;
    vekParam* const* ParamsField() const;  // the table itself; null before the first AddParam
    uint8_t FlagsField() const;
    int32_t RefCountField() const;

    // Writes the host may make, as the engine's tools do: paramCount, and
    // one entry of the table at index (which must lie within the table's
    // room). For putting a table back after records were added to it.
    void SetParamCountField(int32_t count);
    void SetParamEntry(int32_t index, vekParam* param);

private:
    void* object_ = nullptr;
    const SlotLayout* layout_ = nullptr;
};

// ---- [obj] ------------------------------------------------------------------

// One vekObj of a class; the host owns it and ends it with Delete before
// the class is deleted.
class ObjObject {
public:
    ObjObject() = default;
    ObjObject(void* object, const SlotLayout* layout) : object_(object), layout_(layout) {}

    bool IsNull() const { return object_ == nullptr; }
    void* Address() const { return object_; }

    void Delete();  // drops the object's class reference
    char* GetName();
    void* GetClass();
    void LoadData(unsigned char** data);
    void SaveData(unsigned char** data);
    uint32_t GetDataSize();
    void LoadData_2(unsigned char** data);
    void SaveData_2(unsigned char** data);
    uint32_t GetDataSize_2();

private:
    void* object_ = nullptr;
    const SlotLayout* layout_ = nullptr;
};

// A terminated, writable copy of text for the entries that take char*:
// the plug-in may write through what it is lent, the caller's text is not
// its to change.
inline std::vector<char> WritableText(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

}  // namespace vekDriver

#endif  // VEKHOST_DRIVER_CLASSOBJECT_H
