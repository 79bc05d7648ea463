// vekOmni2Class: parameters, defaults and the shader's reference count.
#include <string.h>

#include "cusOmni2.h"

// Registers parameter records that point at this object's own fields, which is why both copy
// operations end by rebinding them. Create settles the fallback values, and AddRef and Release
// then make and destroy the shader as the count leaves and returns to zero. The first AddRef reads
// shaderName, so Create has to run before it for the fallback name to count.
vekOmni2Class::vekOmni2Class()
    : radius(300.0f),
      height(-1.0f),
      diffuse(0),
      ambient(0),
      color(0xFFFFFFFFu),
      render(0),
      style(1),
      shaderHandle(nullptr) {
    shaderName[0] = '\0';
    // The table's order is the host's: positions 0 to 7 before Create sorts.
    AddParam(NewTextParam("shader", shaderName, -1));
    AddParam(new vekParam("radius", &radius, -1));
    AddParam(new vekParam("height", &height, -1));
    AddParam(NewColorParam("color", &color, -1));
    AddParam(NewColorParam("diffuse", &diffuse, -1));
    AddParam(NewColorParam("ambient", &ambient, -1));
    AddParam(NewIntParam("render", &render, -1));
    AddParam(NewIntParam("style", &style, -1));
}

vekOmni2Class::vekOmni2Class(const vekOmni2Class& source)
    : vekCustomClass(source),
      radius(source.radius),
      height(source.height),
      diffuse(source.diffuse),
      ambient(source.ambient),
      color(source.color),
      render(source.render),
      style(source.style),
      shaderHandle(source.shaderHandle) {
    memcpy(shaderName, source.shaderName, sizeof shaderName);
    RebindParams(&source, sizeof(vekOmni2Class));
}

vekOmni2Class& vekOmni2Class::operator=(const vekOmni2Class& source) {
    // Without this, memcpy would get one buffer as both source and target, which it does not
    // allow.
    if (this == &source) return *this;
    vekCustomClass::operator=(source);
    memcpy(shaderName, source.shaderName, sizeof shaderName);
    radius = source.radius;
    height = source.height;
    diffuse = source.diffuse;
    ambient = source.ambient;
    color = source.color;
    render = source.render;
    style = source.style;
    shaderHandle = source.shaderHandle;
    RebindParams(&source, sizeof(vekOmni2Class));
    return *this;
}

vekOmni2Class::~vekOmni2Class() = default;

// A negative height means "use the radius": the constructor's -1 with radius 300 becomes 300,
// while a height of 50 is kept.
long vekOmni2Class::Create() {
    if (flags & 1) SortParams();
    if (shaderName[0] == '\0') vekCopyText(shaderName, sizeof shaderName, "white");
    // Ordered comparison: NaN, 0.0 and -0.0 stay.
    if (height < 0.0f) height = radius;
    return 0;
}

// Counts before testing, so later references share the handle the first one made.
void vekOmni2Class::AddRef() {
    ++refCount;
    if (refCount == 1) vekQShader_CreateShader(shaderName, 0, DEFAULT_TYPE_0, &shaderHandle, 0);
}

// With three references the count goes 2, 1, 0, and just the last step destroys the shader.
void vekOmni2Class::Release() {
    --refCount;
    if (refCount == 0) vekQShader_DestroyShader(&shaderHandle);
}
