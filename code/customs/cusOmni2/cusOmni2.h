// cusOmni2.h - the omni light combined with a projected shader.
//
// Index
//   [class]     vekOmni2Class: the custom class slots, five of them replaced
//   [instance]  Omni2Instance, Omni2EntityCallback
//   [factory]   CreateObjClass
#ifndef CUS_OMNI2_H
#define CUS_OMNI2_H

#include <stdint.h>

#include "vekAbi.h"
#include "vekEngine.h"
#include "vekPlugin.h"
#include "vekQModule.h"
#include "vekQObjClass.h"

// ---- [class] ----------------------------------------------------------------

// Eight parameters: "shader", "radius", "height", "color", "diffuse",
// "ambient", "render", "style". The first reference creates the class's
// shader, the last release destroys it; the count never deletes the object.
// Made by CreateObjClass in tracked memory; the host owns it.
class VEK_SDK_API vekOmni2Class : public vekCustomClass {
public:
    vekOmni2Class();
    // The copy takes every field, refCount and shaderHandle included, and
    // gets its own parameter records bound to its own fields.
    vekOmni2Class(const vekOmni2Class& source);
    vekOmni2Class& operator=(const vekOmni2Class& source);

    ~vekOmni2Class() override;  // slot 0: the module's work only; the shader is the count's
    void AddRef() override;     // slot 5: 0 -> 1 creates the shader
    void Release() override;    // slot 6: 1 -> 0 destroys it
    long Create() override;     // slot 11: sorts, then "white" and height defaults; 0
    // Takes the entity: an instance holding a class reference, the event
    // routine and a new flags word in the record, then a projector and, when
    // "diffuse" or "ambient" is not 0, an omni light, both the engine's. 0 when
    // taken; VEK_E_FAIL for a null entity, or when tracked memory has no
    // instance block (the record then holds the routine and a null instance).
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override;  // slot 29

    // Field                   offset  parameter   after construction
    char shaderName[VEK_PARAM_TEXT_SIZE];  // 424  "shader"  ""
    float radius;                          // 488  "radius"    300
    float height;                          // 492  "height"    -1 (Create: radius)
    uint32_t diffuse;                      // 496  "diffuse"   0
    uint32_t ambient;                      // 500  "ambient"   0
    uint32_t color;                        // 504  "color"     0xFFFFFFFF
    int32_t render;                        // 508  "render"    0: VEK_ENTITY_FLAGS_NOT_RENDERED
    int32_t style;                         // 512  "style"     1; 2 asks for projection kind 3
    vekShaderHandle shaderHandle;          // 516  the engine's, valid while refCount > 0
};
VEK_LAYOUT_CHECKS_BEGIN
VEK_CHECK_FIELD(vekOmni2Class, reserved2, shaderName, 424, 64);
VEK_CHECK_FIELD(vekOmni2Class, shaderName, radius, 488, 4);
VEK_CHECK_FIELD(vekOmni2Class, radius, height, 492, 4);
VEK_CHECK_FIELD(vekOmni2Class, height, diffuse, 496, 4);
VEK_CHECK_FIELD(vekOmni2Class, diffuse, ambient, 500, 4);
VEK_CHECK_FIELD(vekOmni2Class, ambient, color, 504, 4);
VEK_CHECK_FIELD(vekOmni2Class, color, render, 508, 4);
VEK_CHECK_FIELD(vekOmni2Class, render, style, 512, 4);
VEK_CHECK_FIELD(vekOmni2Class, style, shaderHandle, 516, sizeof(void*));
VEK_CHECK_SIZE32(vekOmni2Class, 520);
VEK_LAYOUT_CHECKS_END

// ---- [instance] -------------------------------------------------------------

// One static entity's record: holds one class reference from construction
// to destruction. Lives in tracked memory; the entity record points at it
// until its release event.
class Omni2Instance {
public:
    VEK_TRACKED_OPERATORS

    Omni2Instance(vekQEntityRef* entity, vekOmni2Class* owner);  // owner->AddRef()
    ~Omni2Instance();                                            // owner->Release()

    // Draws the entity's brush model on VEK_EVENT_DRAW; ignores every other code.
    int HandleEvent(vekQEntityRef* entity, uint32_t first, int32_t event, uint32_t second,
                    uint32_t third);

    vekQEntityRef* entity;  // offset 0
    uint32_t reserved;      // offset 4: 0, never read
    vekOmni2Class* owner;   // offset 8
    D3DXVECTOR3 origin;     // offset 12: the entity's "origin" key, never read back
};
VEK_CHECK_OFFSET32(Omni2Instance, entity, 0);
VEK_CHECK_FIELD(Omni2Instance, entity, reserved, 4, 4);
VEK_CHECK_FIELD(Omni2Instance, reserved, owner, 8, sizeof(void*));
VEK_CHECK_FIELD(Omni2Instance, owner, origin, 12, 12);
VEK_CHECK_SIZE32(Omni2Instance, 24);

// The event routine stored in every entity record of the class. [host, per
// entity event] Always 0.
int VEK_C_CALL Omni2EntityCallback(vekQEntityRef* entity, uint32_t first, int32_t event,
                                   uint32_t second, uint32_t third);

// ---- [factory] --------------------------------------------------------------

// [host, once after load] A new class object, owned by the host, or null
// when tracked memory has no block.
VEK_DECLARE_FACTORY(vekOmni2Class);

#endif  // CUS_OMNI2_H
