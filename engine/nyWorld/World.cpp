// World.cpp - the world library's records of what a plug-in asked for:
// projectors (whose entity records it owns), omni lights, brush draws.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "../nyKernel/LastingState.h"
#include "../nyKernel/RecordCall.h"
#include "ny/nyWorld.h"
#include "vekEngine.h"

namespace nyWorld {
namespace {

// Models -1 to kDirectModels - 2 find their tally without hashing; the
// table costs at most half a MiB.
constexpr int kDirectModels = 1 << 16;
constexpr std::size_t kNoTally = static_cast<std::size_t>(-1);

struct State {
    // One allocation per record, so records handed out keep their address
    // as more are added.
    std::vector<std::unique_ptr<vekQEntityRef>> projectorRecords;
    // The first sortedRecords.size() of them by address, for
    // ProjectorRecordHolding; sorted there, never in the calls.
    std::vector<const vekQEntityRef*> sortedRecords;
    std::vector<ProjectorRequest> projectors;
    std::vector<LightRequest> lights;
    std::vector<int> brushModels;
    std::vector<BrushDrawTally> drawTallies;
    // Where a model's tally is in drawTallies: by index for "none" and the
    // numbers maps use, looked up for any other.
    std::vector<std::size_t> directTally;
    std::unordered_map<int, std::size_t> tallyOfModel;
    std::size_t projectorCount = 0;
    std::size_t lightCount = 0;
    std::size_t brushDrawCount = 0;
    bool refuseProjectors = false;
};

State& Instance() { return nyRecord::LastingState<State>(); }

// The tally of a model, made at its first draw. Throws bad_alloc when a new
// one has no room, leaving everything as it was.
std::size_t TallyOf(State& s, int model) {
    if (model >= -1 && model < kDirectModels - 1) {
        const std::size_t index = static_cast<std::size_t>(model + 1);
        if (index >= s.directTally.size())
            s.directTally.resize(std::max(index + 1, 2 * s.directTally.size()), kNoTally);
        if (s.directTally[index] == kNoTally) {
            s.drawTallies.push_back(BrushDrawTally{model, 0});
            s.directTally[index] = s.drawTallies.size() - 1;
        }
        return s.directTally[index];
    }
    const auto [at, added] = s.tallyOfModel.try_emplace(model, s.drawTallies.size());
    if (added) {
        try {
            s.drawTallies.push_back(BrushDrawTally{model, 0});
        } catch (const std::bad_alloc&) {
            s.tallyOfModel.erase(at);
            throw;
        }
    }
    return at->second;
}

void TallyDraw(State& s, int model) {
    try {
        ++s.drawTallies[TallyOf(s, model)].draws;
    } catch (const std::bad_alloc&) {
        // Without room for a new model the draw goes untallied; the total
        // in BrushDrawCount still has it.
    }
}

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

const std::vector<BrushDrawTally>& BrushDrawsByModel() { return Instance().drawTallies; }

const vekQEntityRef* ProjectorRecordHolding(const void* address, std::size_t* offset) {
    State& s = Instance();
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const auto holds = [at, offset](const vekQEntityRef* record) {
        const auto start = reinterpret_cast<std::uintptr_t>(record);
        if (at < start || at - start >= sizeof(vekQEntityRef)) return false;
        *offset = at - start;
        return true;
    };
    // The records made since the last sort are scanned; once they are many
    // they join the sorted ones, so that a plug-in's many frees of blocks
    // the watch never saw cost a search each, not a scan of the world.
    constexpr std::size_t kScanned = 256;
    if (s.projectorRecords.size() - s.sortedRecords.size() > kScanned) {
        try {
            const std::size_t sorted = s.sortedRecords.size();
            s.sortedRecords.reserve(s.projectorRecords.size());
            for (std::size_t i = sorted; i < s.projectorRecords.size(); ++i)
                s.sortedRecords.push_back(s.projectorRecords[i].get());
            std::sort(s.sortedRecords.begin() + static_cast<std::ptrdiff_t>(sorted),
                      s.sortedRecords.end());
            std::inplace_merge(s.sortedRecords.begin(),
                               s.sortedRecords.begin() + static_cast<std::ptrdiff_t>(sorted),
                               s.sortedRecords.end());
        } catch (const std::bad_alloc&) {
            // No room to sort: what is sorted stays so, the rest is scanned.
        }
    }
    // The last record starting at or before address is the only one that can hold it.
    const auto after = std::upper_bound(s.sortedRecords.begin(), s.sortedRecords.end(), at,
                                        [](std::uintptr_t value, const vekQEntityRef* record) {
                                            return value < reinterpret_cast<std::uintptr_t>(record);
                                        });
    if (after != s.sortedRecords.begin() && holds(*(after - 1))) return *(after - 1);
    for (std::size_t i = s.sortedRecords.size(); i < s.projectorRecords.size(); ++i)
        if (holds(s.projectorRecords[i].get())) return s.projectorRecords[i].get();
    return nullptr;
}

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
    if (KeepsRequests()) {
        try {
            s.projectors.push_back(
                nyWorld::ProjectorRequest{kind, shader, position, nyWorld::ReadOrZero(position),
                                          nyWorld::ReadOrZero(direction), angle, color, radius,
                                          height, arg9, arg10, arg11, arg12, projector});
        } catch (const std::bad_alloc&) {}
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
    if (KeepsRequests()) {
        try {
            s.lights.push_back(nyWorld::LightRequest{position, nyWorld::ReadOrZero(position),
                                                     radius, diffuse, ambient, shader, arg6});
        } catch (const std::bad_alloc&) {}
    }
    return 0;
}

extern "C" long vekQWorld_RenderBrushModel(int brushModel) {
    nyRecord::Call("vekQWorld_RenderBrushModel",
                   [&] { return nyRecord::Args(nyJournal::Value::Int(brushModel)); });
    nyWorld::State& s = nyWorld::Instance();
    ++s.brushDrawCount;
    nyWorld::TallyDraw(s, brushModel);
    if (nyJournal::KeepsRequests()) {
        try {
            s.brushModels.push_back(brushModel);
        } catch (const std::bad_alloc&) {}
    }
    return 0;
}
