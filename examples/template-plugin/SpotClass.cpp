// vekSpotClass: parameters, defaults and the shader's reference count.
#include "cusSpot.h"

vekSpotClass::vekSpotClass() : reach(128.0f), tint(0xFFFFD080u), shaderHandle(nullptr) {
    shaderName[0] = '\0';
    AddParam(NewTextParam("shader", shaderName, -1));
    AddParam(new vekParam("reach", &reach, -1));
    AddParam(NewColorParam("tint", &tint, -1));
}

void vekSpotClass::AddRef() {
    vekCustomClass::AddRef();
    if (refCount == 1) vekQShader_CreateShader(shaderName, 0, DEFAULT_TYPE_0, &shaderHandle, 0);
}

void vekSpotClass::Release() {
    vekCustomClass::Release();
    if (refCount == 0) vekQShader_DestroyShader(&shaderHandle);
}

long vekSpotClass::Create() {
    long result = vekCustomClass::Create();  // sorts the parameters
    if (shaderName[0] == '\0') vekCopyText(shaderName, sizeof shaderName, "spot");
    // Negated, so that NaN is replaced too.
    if (!(reach >= 1.0f)) reach = 1.0f;
    return result;
}

VEK_DEFINE_FACTORY(vekSpotClass)
