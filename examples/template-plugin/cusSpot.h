// cusSpot.h - a spot marker: one narrow projector per entity, pointing down.
//
// Index
//   [class]     vekSpotClass: three parameters, the class's one shader
//   [instance]  SpotInstance, SpotEventRoutine
//   [factory]   CreateObjClass
#ifndef CUS_SPOT_H
#define CUS_SPOT_H

#include <stdint.h>

#include "vekPlugin.h"

// ---- [class] ----------------------------------------------------------------

// Parameters "shader" (text), "reach" (float) and "tint" (color). The
// class's shader lives while the class is referenced: the first AddRef
// makes it from "shader", the last Release destroys it. Each entity holds
// one reference. Made by CreateObjClass in tracked memory; the host owns it.
// Exported like the SDK classes (VEK_SDK_API here, EXPORT_CLASSES in
// CMakeLists.txt), so that a host can name the function in every slot.
class VEK_SDK_API vekSpotClass : public vekCustomClass {
public:
    vekSpotClass();
    vekSpotClass(const vekSpotClass&) = delete;
    vekSpotClass& operator=(const vekSpotClass&) = delete;

    void AddRef() override;   // slot 5: 0 -> 1 makes the shader
    void Release() override;  // slot 6: 1 -> 0 destroys it
    long Create() override;   // slot 11: sorts, completes the defaults
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override;  // slot 29

    // A text parameter's field holds what the host may write into it;
    // NewTextParam refuses to compile for a shorter one.
    char shaderName[VEK_PARAM_TEXT_SIZE];  // "shader"  "" (Create: "spot")
    float reach;                           // "reach"   128; never below 1
    uint32_t tint;                         // "tint"    0xFFFFD080
    vekShaderHandle shaderHandle;          // the engine's, valid while referenced
};

// ---- [instance] -------------------------------------------------------------

// One entity's record, in tracked memory, from CreateCustomStatic to the
// entity's release event; holds one reference to its class meanwhile.
class SpotInstance {
public:
    VEK_TRACKED_OPERATORS

    explicit SpotInstance(vekSpotClass* owner) : owner(owner), draws(0) { owner->AddRef(); }
    ~SpotInstance() { owner->Release(); }
    SpotInstance(const SpotInstance&) = delete;
    SpotInstance& operator=(const SpotInstance&) = delete;

    vekSpotClass* owner;
    uint32_t draws;  // draw events seen
};

// The event routine stored in every entity record of the class: draws the
// entity's brush model, if it has one, and frees the instance on release.
// [host, per entity event] Always 0.
int VEK_C_CALL SpotEventRoutine(vekQEntityRef* entity, uint32_t first, int32_t event,
                                uint32_t second, uint32_t third);

// ---- [factory] --------------------------------------------------------------

VEK_DECLARE_FACTORY(vekSpotClass);

#endif  // CUS_SPOT_H
