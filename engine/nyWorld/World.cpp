// World.cpp - the world library's records of what a plug-in asked for:
// projectors (whose entity records it owns), omni lights, brush draws.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../nyKernel/LastingState.h"
#include "../nyKernel/RecordCall.h"
#include "ny/nyWorld.h"
#include "vekEngine.h"

namespace nyWorld {
namespace {

struct State {
    // One allocation per record, so records handed out keep their address
    // as more are added.
    std::vector<std::unique_ptr<vekQEntityRef>> projectorRecords;
    std::vector<ProjectorRequest> projectors;
    std::vector<LightRequest> lights;
    std::vector<int> brushModels;
    std::size_t projectorCount = 0;
    std::size_t lightCount = 0;
    std::size_t brushDrawCount = 0;
    bool refuseProjectors = false;
};

State& Instance() { return nyRecord::LastingState<State>(); }

D3DXVECTOR3 ReadOrZero(const D3DXVECTOR3* vector) {
    return vector == nullptr ? D3DXVECTOR3{0.0f, 0.0f, 0.0f} : *vector;
}

}  // namespace

const std::vector<ProjectorRequest>& Projectors() { return Instance().projectors; }

const std::vector<LightRequest>& Lights() { return Instance().lights; }

const std::vector<int>& BrushModelsDrawn() { return Instance().brushModels; }

std::size_t ProjectorCount() { return Instance().projectorCount; }

std::size_t LightCount() { return Instance().lightCount; }

std::size_t BrushDrawCount() { return Instance().brushDrawCount; }

void RefuseProjectors(bool refuse) { Instance().refuseProjectors = refuse; }

void Reset() { nyRecord::ResetLastingState<State>(); }

}  // namespace nyWorld

extern "C" vekQEntityRef* vekQWorld_AllocateProj(PROJECTION_TYPE kind, vekShaderHandle shader,
                                                 D3DXVECTOR3* position, D3DXVECTOR3* direction,
                                                 float angle, uint32_t color, float radius,
                                                 float height, int32_t arg9, int32_t arg10,
                                                 uint16_t arg11, int32_t arg12) {
    using namespace nyJournal;
    nyRecord::Call("vekQWorld_AllocateProj", [&] {
        return nyRecord::Args(Value::Int(kind), Value::Pointer(shader), Value::Pointer(position),
                              Value::Pointer(direction), Value::Float(angle), Value::Hex(color),
                              Value::Float(radius), Value::Float(height), Value::Int(arg9),
                              Value::Int(arg10), Value::Int(arg11), Value::Int(arg12));
    });
    nyWorld::State& s = nyWorld::Instance();
    ++s.projectorCount;

    vekQEntityRef* projector = nullptr;
    if (!s.refuseProjectors) {
        try {
            // Value-initialised, so every host word starts at zero.
            auto record = std::make_unique<vekQEntityRef>();
            record->position = nyWorld::ReadOrZero(position);
            vekQEntityRef* const made = record.get();
            // On failure push_back leaves record owning the entry, which then frees it.
            s.projectorRecords.push_back(std::move(record));
            projector = made;
        } catch (const std::bad_alloc&) {
            // Handed back as a refusal, which the plug-in must handle anyway.
        }
    }
    if (KeepsEntries()) {
        try {
            s.projectors.push_back(nyWorld::ProjectorRequest{
                kind, shader, position, nyWorld::ReadOrZero(position),
                nyWorld::ReadOrZero(direction), angle, color, radius, height, arg9, arg10, arg11,
                arg12, projector});
        } catch (const std::bad_alloc&) {
        }
    }
    return projector;
}

extern "C" long vekQWorld_CreateOmniLight(D3DXVECTOR3* position, float radius, uint32_t diffuse,
                                          uint32_t ambient, vekShaderHandle shader, float arg6) {
    using namespace nyJournal;
    nyRecord::Call("vekQWorld_CreateOmniLight", [&] {
        return nyRecord::Args(Value::Pointer(position), Value::Float(radius), Value::Hex(diffuse),
                              Value::Hex(ambient), Value::Pointer(shader), Value::Float(arg6));
    });
    nyWorld::State& s = nyWorld::Instance();
    ++s.lightCount;
    if (KeepsEntries()) {
        try {
            s.lights.push_back(nyWorld::LightRequest{position, nyWorld::ReadOrZero(position),
                                                     radius, diffuse, ambient, shader, arg6});
        } catch (const std::bad_alloc&) {
        }
    }
    return 0;
}

extern "C" long vekQWorld_RenderBrushModel(int brushModel) {
    nyRecord::Call("vekQWorld_RenderBrushModel",
                   [&] { return nyRecord::Args(nyJournal::Value::Int(brushModel)); });
    nyWorld::State& s = nyWorld::Instance();
    ++s.brushDrawCount;
    if (nyJournal::KeepsEntries()) {
        try {
            s.brushModels.push_back(brushModel);
        } catch (const std::bad_alloc&) {
        }
    }
    return 0;
}
