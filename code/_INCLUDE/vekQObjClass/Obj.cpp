// vekObj: one object, one class reference.
#include "vekQObjClass.h"

vekObj::vekObj(vekObjClass* objClass) : objClass(objClass) { objClass->AddRef(); }

vekObj::vekObj(const vekObj& source) : objClass(source.objClass) {
    // Each object releases what it took, so a copy takes its own reference.
    objClass->AddRef();
}

vekObj& vekObj::operator=(const vekObj& source) {
    if (objClass != source.objClass) {
        source.objClass->AddRef();
        objClass->Release();
        objClass = source.objClass;
    }
    return *this;
}

vekObj::~vekObj() { objClass->Release(); }

char* vekObj::GetName() { return objClass->GetName(); }

vekObjClass* vekObj::GetClass() { return objClass; }

void vekObj::LoadData(unsigned char** /*data*/) {}

void vekObj::SaveData(unsigned char** /*data*/) {}

uint32_t vekObj::GetDataSize() { return 0; }

void vekObj::LoadData_2(unsigned char** /*data*/) {}

void vekObj::SaveData_2(unsigned char** /*data*/) {}

uint32_t vekObj::GetDataSize_2() { return 0; }
