// vekObjClass: class IDs, type answers and the objects it makes.
#include "vekQObjClass.h"

vekObjClass::vekObjClass() : reserved1(0) {
    // dataSize and reserved2 keep what the zero-filled block holds.
}

vekObjClass::vekObjClass(const vekObjClass& source) = default;
vekObjClass& vekObjClass::operator=(const vekObjClass& source) = default;
vekObjClass::~vekObjClass() = default;

void vekObjClass::AddRef() {
    // The name is read from the field, not through GetName.
    if (refCount == 0) vekConsole_Print("\n  Creating object: '%s'", name);
    ++refCount;
}

void vekObjClass::Release() { vekModuleClass::Release(); }

long vekObjClass::Create() { return vekModuleClass::Create(); }

vekObj* vekObjClass::CreateObj() { return VEK_NEW vekObj(this); }

int vekObjClass::Identify(char* /*type*/) { return 0; }

void vekObjClass::ParamChanged(vekParam* /*param*/) {}

void vekObjClass::PrintInfo() {}

void vekObjClass::LoadData(unsigned char* /*data*/) {}

void vekObjClass::SaveData(unsigned char* /*data*/) {}

uint32_t vekObjClass::GetDataSize() { return dataSize; }

uint32_t vekObjClass::GetClassID() { return classID; }

void vekObjClass::SetClassID(uint32_t id) {
    if (id != 0) classID = id;
}
