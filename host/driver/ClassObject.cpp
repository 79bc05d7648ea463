// Every operation is its slot, every field its offset.
#include "driver/ClassObject.h"

#include <cstring>

#include "driver/CallGuard.h"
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

// Stops at the terminator or at the field's size, so a field filled to its last byte does not run
// into the next one.
std::string TextField(const void* object, std::size_t offset, std::size_t size) {
    const char* field = static_cast<const char*>(object) + offset;
    return std::string(field, strnlen(field, size));
}

// A slot's call through the call boundary, named as messages name it.
template <typename Result, typename... Args>
Result Call(const char* name, void* object, int32_t slot, Args... args) {
    return GuardedCall(name, [&] { return CallSlot<Result>(object, slot, args...); });
}

// Microsoft's scalar deleting destructor takes flags (1: free the block)
// and returns the object; g++'s deleting entry takes nothing.
void DestroyAt(const char* name, void* object, const SlotLayout& layout, int32_t slot) {
    if (layout.destroyTakesFlags) {
        Call<void*>(name, object, slot, 1u);
    } else {
        Call<void>(name, object, slot);
    }
}

}  // namespace

// Looks the slot up in the view's layout at each call, so the same method serves either compiler.
// layout_ must not be null. The macro is defined again further down for the slots of ObjObject.
#define VEK_SLOT(name) layout_->classSlots.name

void ClassObject::Delete() {
    DestroyAt("the class's deleting destructor", object_, *layout_, VEK_SLOT(destroy));
    object_ = nullptr;
}
void ClassObject::AddParam(vekParam* param) {
    Call<void>("AddParam", object_, VEK_SLOT(AddParam), param);
}
void ClassObject::SortParams() { Call<void>("SortParams", object_, VEK_SLOT(SortParams)); }
void ClassObject::SetModule(char* module) {
    Call<void>("SetModule", object_, VEK_SLOT(SetModule), module);
}
char* ClassObject::GetModule() { return Call<char*>("GetModule", object_, VEK_SLOT(GetModule)); }
void ClassObject::AddRef() { Call<void>("AddRef", object_, VEK_SLOT(AddRef)); }
void ClassObject::Release() { Call<void>("Release", object_, VEK_SLOT(Release)); }
int ClassObject::GetRefCount() { return Call<int>("GetRefCount", object_, VEK_SLOT(GetRefCount)); }
vekParam* ClassObject::GetParam(char* name) {
    return Call<vekParam*>("GetParam", object_, VEK_SLOT(GetParamByName), name);
}
vekParam* ClassObject::GetParam(int index) {
    return Call<vekParam*>("GetParam", object_, VEK_SLOT(GetParamByIndex), index);
}
void ClassObject::PrintParams() { Call<void>("PrintParams", object_, VEK_SLOT(PrintParams)); }
long ClassObject::Create() { return Call<long>("Create", object_, VEK_SLOT(Create)); }
void ClassObject::Setup(char* name, char* file, char* module, void* next) {
    Call<void>("Setup", object_, VEK_SLOT(Setup), name, file, module, next);
}
char* ClassObject::GetName() { return Call<char*>("GetName", object_, VEK_SLOT(GetName)); }
void* ClassObject::GetNext() { return Call<void*>("GetNext", object_, VEK_SLOT(GetNext)); }
void ClassObject::SetNext(void* next) { Call<void>("SetNext", object_, VEK_SLOT(SetNext), next); }
void ClassObject::PrintComments(std::FILE* stream) {
    Call<void>("PrintComments", object_, VEK_SLOT(PrintComments), stream);
}
int ClassObject::Save(char* path) { return Call<int>("Save", object_, VEK_SLOT(Save), path); }
int ClassObject::Backup() { return Call<int>("Backup", object_, VEK_SLOT(Backup)); }
int ClassObject::backup_file(char* path) {
    return Call<int>("backup_file", object_, VEK_SLOT(backup_file), path);
}

ObjObject ClassObject::CreateObj() {
    return ObjObject(Call<void*>("CreateObj", object_, VEK_SLOT(CreateObj)), layout_);
}
int ClassObject::Identify(char* type) {
    return Call<int>("Identify", object_, VEK_SLOT(Identify), type);
}
void ClassObject::ParamChanged(vekParam* param) {
    Call<void>("ParamChanged", object_, VEK_SLOT(ParamChanged), param);
}
void ClassObject::PrintInfo() { Call<void>("PrintInfo", object_, VEK_SLOT(PrintInfo)); }
void ClassObject::LoadData(unsigned char* data) {
    Call<void>("LoadData", object_, VEK_SLOT(LoadData), data);
}
void ClassObject::SaveData(unsigned char* data) {
    Call<void>("SaveData", object_, VEK_SLOT(SaveData), data);
}
uint32_t ClassObject::GetDataSize() {
    return Call<uint32_t>("GetDataSize", object_, VEK_SLOT(GetDataSize));
}
uint32_t ClassObject::GetClassID() {
    return Call<uint32_t>("GetClassID", object_, VEK_SLOT(GetClassID));
}
void ClassObject::SetClassID(uint32_t id) {
    Call<void>("SetClassID", object_, VEK_SLOT(SetClassID), id);
}

long ClassObject::CreateCustomStatic(vekQEntityRef* entity, void* keySource) {
    return Call<long>("CreateCustomStatic", object_, VEK_SLOT(CreateCustomStatic), entity,
                      keySource);
}
long ClassObject::CreateCustomDynamic(float* values) {
    return Call<long>("CreateCustomDynamic", object_, VEK_SLOT(CreateCustomDynamic), values);
}
long ClassObject::CreateCustomDynamicEvent(float* values) {
    return Call<long>("CreateCustomDynamicEvent", object_, VEK_SLOT(CreateCustomDynamicEvent),
                      values);
}

#undef VEK_SLOT

// Identify takes a char*, so it is lent a local array it may write to, not a literal. Only an
// answer of exactly 1 counts; any other nonzero value means no.
bool ClassObject::IsCustomClass() {
    char type[] = "custom";
    return Identify(type) == 1;
}

uint32_t ClassObject::ClassIDField() const { return Field<uint32_t>(object_, kClassID); }
std::string ClassObject::NameField() const { return TextField(object_, kName, VEK_NAME_SIZE); }
std::string ClassObject::ModuleField() const {
    return TextField(object_, kModule, VEK_MODULE_SIZE);
}
std::string ClassObject::FileField() const { return TextField(object_, kFile, VEK_FILE_SIZE); }
int32_t ClassObject::ParamCountField() const { return Field<int32_t>(object_, kParamCount); }
vekParam* const* ClassObject::ParamsField() const { return Field<vekParam**>(object_, kParams); }
uint8_t ClassObject::FlagsField() const { return Field<uint8_t>(object_, kFlags); }
int32_t ClassObject::RefCountField() const { return Field<int32_t>(object_, kRefCount); }

// Changes the count alone; the entries of the table stay as they are and have to be put back with
// SetParamEntry.
void ClassObject::SetParamCountField(int32_t count) {
    std::memcpy(static_cast<char*>(object_) + kParamCount, &count, sizeof count);
}
// Reads the table's address afresh, then overwrites one entry; the params field itself does not
// change. With 4-byte pointers, index 2 covers bytes 8 to 11 of the table. The table must already
// exist, as neither it nor the index is checked here.
void ClassObject::SetParamEntry(int32_t index, vekParam* param) {
    vekParam** table = Field<vekParam**>(object_, kParams);
    std::memcpy(&table[index], &param, sizeof param);
}

// The same lookup for the object's own table. A name such as GetName exists in both sets and may
// stand for a different slot in each.
#define VEK_SLOT(name) layout_->objSlots.name

void ObjObject::Delete() {
    DestroyAt("vekObj's deleting destructor", object_, *layout_, VEK_SLOT(destroy));
    object_ = nullptr;
}
char* ObjObject::GetName() { return Call<char*>("vekObj::GetName", object_, VEK_SLOT(GetName)); }
void* ObjObject::GetClass() { return Call<void*>("vekObj::GetClass", object_, VEK_SLOT(GetClass)); }
void ObjObject::LoadData(unsigned char** data) {
    Call<void>("vekObj::LoadData", object_, VEK_SLOT(LoadData), data);
}
void ObjObject::SaveData(unsigned char** data) {
    Call<void>("vekObj::SaveData", object_, VEK_SLOT(SaveData), data);
}
uint32_t ObjObject::GetDataSize() {
    return Call<uint32_t>("vekObj::GetDataSize", object_, VEK_SLOT(GetDataSize));
}
void ObjObject::LoadData_2(unsigned char** data) {
    Call<void>("vekObj::LoadData_2", object_, VEK_SLOT(LoadData_2), data);
}
void ObjObject::SaveData_2(unsigned char** data) {
    Call<void>("vekObj::SaveData_2", object_, VEK_SLOT(SaveData_2), data);
}
uint32_t ObjObject::GetDataSize_2() {
    return Call<uint32_t>("vekObj::GetDataSize_2", object_, VEK_SLOT(GetDataSize_2));
}

#undef VEK_SLOT

}  // namespace vekDriver
