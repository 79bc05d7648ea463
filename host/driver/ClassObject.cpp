// Every operation is its slot, every field its offset.
#include "driver/ClassObject.h"

#include <cstring>

#include "driver/SlotCall.h"

namespace vekDriver {

namespace {

// The module's fields, where the SDK's compile-time checks fix them (412
// bytes on the 32-bit host); the plug-in and the host share the pointer
// width, so the SDK's own declaration gives the offsets of either compiler.
VEK_LAYOUT_CHECKS_BEGIN
constexpr std::size_t kClassID = offsetof(vekModuleClass, classID);
constexpr std::size_t kName = offsetof(vekModuleClass, name);
constexpr std::size_t kModule = offsetof(vekModuleClass, module);
constexpr std::size_t kFile = offsetof(vekModuleClass, file);
constexpr std::size_t kParams = offsetof(vekModuleClass, params);
constexpr std::size_t kParamCount = offsetof(vekModuleClass, paramCount);
constexpr std::size_t kFlags = offsetof(vekModuleClass, flags);
constexpr std::size_t kRefCount = offsetof(vekModuleClass, refCount);
VEK_LAYOUT_CHECKS_END

template <typename T>
T Field(const void* object, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof value);
    return value;
}

std::string TextField(const void* object, std::size_t offset, std::size_t size) {
    const char* field = static_cast<const char*>(object) + offset;
    return std::string(field, strnlen(field, size));
}

// Microsoft's scalar deleting destructor takes flags (1: free the block)
// and returns the object; g++'s deleting entry takes nothing.
void DestroyAt(void* object, const SlotLayout& layout, int32_t slot) {
    if (layout.destroyTakesFlags) {
        CallSlot<void*>(object, slot, 1u);
    } else {
        CallSlot<void>(object, slot);
    }
}

}  // namespace

#define VEK_SLOT(name) layout_->classSlots.name

void ClassObject::Delete() {
    DestroyAt(object_, *layout_, VEK_SLOT(destroy));
    object_ = nullptr;
}
void ClassObject::AddParam(vekParam* param) { CallSlot<void>(object_, VEK_SLOT(AddParam), param); }
void ClassObject::SortParams() { CallSlot<void>(object_, VEK_SLOT(SortParams)); }
void ClassObject::SetModule(char* module) { CallSlot<void>(object_, VEK_SLOT(SetModule), module); }
char* ClassObject::GetModule() { return CallSlot<char*>(object_, VEK_SLOT(GetModule)); }
void ClassObject::AddRef() { CallSlot<void>(object_, VEK_SLOT(AddRef)); }
void ClassObject::Release() { CallSlot<void>(object_, VEK_SLOT(Release)); }
int ClassObject::GetRefCount() { return CallSlot<int>(object_, VEK_SLOT(GetRefCount)); }
vekParam* ClassObject::GetParam(char* name) {
    return CallSlot<vekParam*>(object_, VEK_SLOT(GetParamByName), name);
}
vekParam* ClassObject::GetParam(int index) {
    return CallSlot<vekParam*>(object_, VEK_SLOT(GetParamByIndex), index);
}
void ClassObject::PrintParams() { CallSlot<void>(object_, VEK_SLOT(PrintParams)); }
long ClassObject::Create() { return CallSlot<long>(object_, VEK_SLOT(Create)); }
void ClassObject::Setup(char* name, char* file, char* module, void* next) {
    CallSlot<void>(object_, VEK_SLOT(Setup), name, file, module, next);
}
char* ClassObject::GetName() { return CallSlot<char*>(object_, VEK_SLOT(GetName)); }
void* ClassObject::GetNext() { return CallSlot<void*>(object_, VEK_SLOT(GetNext)); }
void ClassObject::SetNext(void* next) { CallSlot<void>(object_, VEK_SLOT(SetNext), next); }
void ClassObject::PrintComments(std::FILE* stream) {
    CallSlot<void>(object_, VEK_SLOT(PrintComments), stream);
}
int ClassObject::Save(char* path) { return CallSlot<int>(object_, VEK_SLOT(Save), path); }
int ClassObject::Backup() { return CallSlot<int>(object_, VEK_SLOT(Backup)); }
int ClassObject::backup_file(char* path) { return CallSlot<int>(object_, VEK_SLOT(backup_file), path); }

ObjObject ClassObject::CreateObj() {
    return ObjObject(CallSlot<void*>(object_, VEK_SLOT(CreateObj)), layout_);
}
int ClassObject::Identify(char* type) { return CallSlot<int>(object_, VEK_SLOT(Identify), type); }
void ClassObject::ParamChanged(vekParam* param) {
    CallSlot<void>(object_, VEK_SLOT(ParamChanged), param);
}
void ClassObject::PrintInfo() { CallSlot<void>(object_, VEK_SLOT(PrintInfo)); }
void ClassObject::LoadData(unsigned char* data) { CallSlot<void>(object_, VEK_SLOT(LoadData), data); }
void ClassObject::SaveData(unsigned char* data) { CallSlot<void>(object_, VEK_SLOT(SaveData), data); }
uint32_t ClassObject::GetDataSize() { return CallSlot<uint32_t>(object_, VEK_SLOT(GetDataSize)); }
uint32_t ClassObject::GetClassID() { return CallSlot<uint32_t>(object_, VEK_SLOT(GetClassID)); }
void ClassObject::SetClassID(uint32_t id) { CallSlot<void>(object_, VEK_SLOT(SetClassID), id); }

long ClassObject::CreateCustomStatic(vekQEntityRef* entity, void* keySource) {
    return CallSlot<long>(object_, VEK_SLOT(CreateCustomStatic), entity, keySource);
}
long ClassObject::CreateCustomDynamic(float* values) {
    return CallSlot<long>(object_, VEK_SLOT(CreateCustomDynamic), values);
}
long ClassObject::CreateCustomDynamicEvent(float* values) {
    return CallSlot<long>(object_, VEK_SLOT(CreateCustomDynamicEvent), values);
}

#undef VEK_SLOT

bool ClassObject::IsCustomClass() {
    char type[] = "custom";
    return Identify(type) == 1;
}

uint32_t ClassObject::ClassIDField() const { return Field<uint32_t>(object_, kClassID); }
std::string ClassObject::NameField() const { return TextField(object_, kName, VEK_NAME_SIZE); }
std::string ClassObject::ModuleField() const { return TextField(object_, kModule, VEK_MODULE_SIZE); }
std::string ClassObject::FileField() const { return TextField(object_, kFile, VEK_FILE_SIZE); }
int32_t ClassObject::ParamCountField() const { return Field<int32_t>(object_, kParamCount); }
vekParam* const* ClassObject::ParamsField() const { return Field<vekParam**>(object_, kParams); }
uint8_t ClassObject::FlagsField() const { return Field<uint8_t>(object_, kFlags); }
int32_t ClassObject::RefCountField() const { return Field<int32_t>(object_, kRefCount); }

void ClassObject::SetParamCountField(int32_t count) {
    std::memcpy(static_cast<char*>(object_) + kParamCount, &count, sizeof count);
}
void ClassObject::SetParamEntry(int32_t index, vekParam* param) {
    vekParam** table = Field<vekParam**>(object_, kParams);
    std::memcpy(&table[index], &param, sizeof param);
}

#define VEK_SLOT(name) layout_->objSlots.name

void ObjObject::Delete() {
    DestroyAt(object_, *layout_, VEK_SLOT(destroy));
    object_ = nullptr;
}
char* ObjObject::GetName() { return CallSlot<char*>(object_, VEK_SLOT(GetName)); }
void* ObjObject::GetClass() { return CallSlot<void*>(object_, VEK_SLOT(GetClass)); }
void ObjObject::LoadData(unsigned char** data) { CallSlot<void>(object_, VEK_SLOT(LoadData), data); }
void ObjObject::SaveData(unsigned char** data) { CallSlot<void>(object_, VEK_SLOT(SaveData), data); }
uint32_t ObjObject::GetDataSize() { return CallSlot<uint32_t>(object_, VEK_SLOT(GetDataSize)); }
void ObjObject::LoadData_2(unsigned char** data) {
    CallSlot<void>(object_, VEK_SLOT(LoadData_2), data);
}
void ObjObject::SaveData_2(unsigned char** data) {
    CallSlot<void>(object_, VEK_SLOT(SaveData_2), data);
}
uint32_t ObjObject::GetDataSize_2() { return CallSlot<uint32_t>(object_, VEK_SLOT(GetDataSize_2)); }

#undef VEK_SLOT

}  // namespace vekDriver
