// vekEngine.h - the boundary between a plug-in and the engine.
//
// Index
//   [types]     D3DXVECTOR3, PROJECTION_TYPE, DEFAULT_TYPE, vekShaderHandle,
//               vekEntityEventRoutine, vekQEntityRef
//   [nyKernel]  vekConsole_Print
//   [nyMemLeak] vekMemLeak_Alloc, vekMemLeak_AllocFailed, vekMemLeak_Free
//   [nysh]      vekQShader_CreateShader, vekQShader_DestroyShader
//   [nyWorld]   vekQWorld_GetCoordsValue, vekQWorld_GetStringValue,
//               vekQWorld_AllocateProj, vekQWorld_CreateOmniLight,
//               vekQWorld_RenderBrushModel
//               (and vekCustomClass::CreateCustomDynamicEvent, declared
//               with its class in vekQObjClass.h)
//
// Every function here is imported from one of the engine's four libraries
// with C linkage. A plug-in tests no result except the two pointers named
// at their declarations.
#ifndef VEK_ENGINE_H
#define VEK_ENGINE_H

#include <stdint.h>

#include "vekAbi.h"

// ---- [types] ----------------------------------------------------------------

struct D3DXVECTOR3 {
    float x;
    float y;
    float z;
};
static_assert(sizeof(D3DXVECTOR3) == 12, "D3DXVECTOR3 is three 32-bit floats");

// The meaning of the kinds belongs to the engine; the plug-in passes 2 or 3.
enum PROJECTION_TYPE : int32_t {
    PROJECTION_TYPE_2 = 2,
    PROJECTION_TYPE_3 = 3,
};

// The engine's shader creation mode; the plug-in always passes 0.
enum DEFAULT_TYPE : int32_t {
    DEFAULT_TYPE_0 = 0,
};

// Opaque handle of an engine shader. Owned by the shader library.
struct vekQShader;
typedef vekQShader* vekShaderHandle;

struct vekQEntityRef;

// The entity event routine the host calls: entity, first host value,
// event code (2 draw, 4 release), second and third host values. A plug-in's
// routine ignores the codes it does not know and returns 0.
typedef int(VEK_C_CALL* vekEntityEventRoutine)(vekQEntityRef* entity, uint32_t first, int32_t event,
                                               uint32_t second, uint32_t third);

// The host's entity reference record. Owned by the host (or, for a
// projector, by the world library); a plug-in touches only the five named
// fields, at the offsets the host reads.
struct vekQEntityRef {
    uint32_t hostWord0;                  // 0x00  host's
    uint32_t flags;                      // 0x04  replaced by CreateCustomStatic
    D3DXVECTOR3 position;                // 0x08  passed by address to the engine
    uint32_t hostWords14[3];             // 0x14  host's
    vekEntityEventRoutine eventRoutine;  // 0x20  set by CreateCustomStatic
    int32_t brushModel;                  // 0x24  drawn on event 2
    void* instance;                      // 0x28  the plug-in's per-entity record, or null
};
VEK_LAYOUT_CHECKS_BEGIN
VEK_CHECK_OFFSET32(vekQEntityRef, flags, 0x04);
VEK_CHECK_WIDTH(vekQEntityRef, flags, 4);
VEK_CHECK_FIELD(vekQEntityRef, flags, position, 0x08, 12);
VEK_CHECK_FIELD(vekQEntityRef, position, eventRoutine, 0x20, sizeof(void*));
VEK_CHECK_FIELD(vekQEntityRef, eventRoutine, brushModel, 0x24, 4);
VEK_CHECK_FIELD(vekQEntityRef, brushModel, instance, 0x28, sizeof(void*));
VEK_CHECK_SIZE32(vekQEntityRef, 0x2C);
VEK_LAYOUT_CHECKS_END

extern "C" {

// ---- [nyKernel] -------------------------------------------------------------
// Prints formatted text on the engine console; the SDK's lines begin with a
// line break. The count it returns is not looked at. [any caller]
VEK_ENGINE_API long vekConsole_Print(const char* format, ...);

// ---- [nyMemLeak] ------------------------------------------------------------
// The leak tracker, told of every tracked block: handed out (Alloc), refused
// (AllocFailed, with the size asked for) and released (Free, before the block
// goes back). sourceFile is a literal that outlives the library; the tracker
// keeps the pointer, never a copy. Results are not looked at. [tracked
// memory only]
VEK_ENGINE_API int vekMemLeak_Alloc(void* block, const char* sourceFile, int sourceLine);
VEK_ENGINE_API int vekMemLeak_AllocFailed(uint32_t size, const char* sourceFile, int sourceLine);
VEK_ENGINE_API int vekMemLeak_Free(void* block);

// ---- [nysh] -----------------------------------------------------------------
// Writes the new shader's handle through *handle; the shader belongs to the
// shader library and stays valid until destroyed. reserved, type and flags
// are the engine's; a plug-in passes 0. The result is not looked at.
VEK_ENGINE_API long vekQShader_CreateShader(const char* name, int32_t reserved, DEFAULT_TYPE type,
                                            vekShaderHandle* handle, int32_t flags);
// Releases the shader whose handle *handle holds; whether *handle is cleared
// is the engine's. The result is not looked at.
VEK_ENGINE_API long vekQShader_DestroyShader(vekShaderHandle* handle);

// ---- [nyWorld] --------------------------------------------------------------
// keySource is the host's opaque key list of one entity, as CreateCustomStatic
// receives it.

// Writes the key's three coordinates through out (three floats) when the key
// exists; what a missing key leaves is the engine's. The result is not looked
// at.
VEK_ENGINE_API int vekQWorld_GetCoordsValue(void* keySource, const char* key, float* out);
// Null when the key is absent; otherwise the key's own text, owned by the
// world library, which the caller may lower-case in place.
VEK_ENGINE_API char* vekQWorld_GetStringValue(void* keySource, const char* key);

// A projector, usually asked for once per entity from CreateCustomStatic.
// Null, or the projector's own entity record, owned by the world library:
// test it before setting VEK_PROJECTOR_FLAG (vekPlugin.h) in its flags word;
// a plug-in keeps no pointer to it and never frees it. The arguments:
//    1 kind       PROJECTION_TYPE_2 or PROJECTION_TYPE_3; what the kinds are
//                 is the engine's (the omni light passes 3 for its "style" 2)
//    2 shader     a handle that vekQShader_CreateShader wrote, live for as
//                 long as the projector may use it
//    3 position   the address of the entity record's position field,
//                 &entity->position, never a copy: an address that must stay
//                 valid as long as the entity record, which that field does
//    4 direction  the projector's axis vector; read during the call only, so
//                 a local variable will do
//    5 angle      a float; the omni light passes 0.0
//    6 color      32 bits, alpha in bits 31-24, then red, green, blue
//    7 radius     a float
//    8 height     a float
//    9, 10        32-bit signed values whose meaning is the engine's; the
//                 omni light passes -1 and -1
//   11            a 16-bit unsigned value, the engine's; the light passes 28
//   12            a 32-bit signed value, the engine's; the light passes 0
VEK_ENGINE_API vekQEntityRef* vekQWorld_AllocateProj(PROJECTION_TYPE kind, vekShaderHandle shader,
                                                     D3DXVECTOR3* position, D3DXVECTOR3* direction,
                                                     float angle, uint32_t color, float radius,
                                                     float height, int32_t arg9, int32_t arg10,
                                                     uint16_t arg11, int32_t arg12);
// An omni light, which belongs to the engine from then on; the result is not
// looked at and nothing is kept of it. The arguments:
//    1 position   as for the projector: &entity->position
//    2 radius     a float
//    3 diffuse    color, 32 bits as above
//    4 ambient    color, 32 bits as above
//    5 shader     as for the projector
//    6 arg6       a float whose meaning is the engine's; the light passes 0.0
VEK_ENGINE_API long vekQWorld_CreateOmniLight(D3DXVECTOR3* position, float radius, uint32_t diffuse,
                                              uint32_t ambient, vekShaderHandle shader, float arg6);
// Draws brush model brushModel (the entity's, on VEK_EVENT_DRAW). The result
// is not looked at.
VEK_ENGINE_API long vekQWorld_RenderBrushModel(int brushModel);

}  // extern "C"

#endif  // VEK_ENGINE_H
