// nyWorld.h - the stand-in world library (nyWorld): entity key sources and
// the record of what the plug-in asked the world for.
#ifndef NY_WORLD_H
#define NY_WORLD_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "vekAbi.h"
#include "vekEngine.h"

namespace nyWorld {

// The key source of one entity: its "key" "value" pairs in map order.
// A pointer to one is what the host passes as keySource. The values are
// owned here; vekQWorld_GetStringValue hands out the stored text itself,
// so a plug-in's in-place change shows in Value().
class VEK_ENGINE_API EntityKeys {
public:
    void Add(std::string key, std::string value);
    // The first pair with exactly this key, or null.
    const char* Value(const char* key) const;
    char* MutableValue(const char* key);
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

struct ProjectorRequest {
    PROJECTION_TYPE kind;
    vekShaderHandle shader;
    D3DXVECTOR3* positionAddress;
    D3DXVECTOR3 position;   // read through positionAddress at the call
    D3DXVECTOR3 direction;  // read through the direction address at the call
    float angle;
    uint32_t color;
    float radius;
    float height;
    int32_t arg9;
    int32_t arg10;
    uint16_t arg11;
    int32_t arg12;
    vekQEntityRef* projector;  // what was handed back, null when refused
};

struct LightRequest {
    D3DXVECTOR3* positionAddress;
    D3DXVECTOR3 position;
    float radius;
    uint32_t diffuse;
    uint32_t ambient;
    vekShaderHandle shader;
    float arg6;
};

// Brush draws of one model: a counter, not a record per call.
struct BrushDrawTally {
    int model;
    uint64_t draws;
};

// Requests in call order (Full mode only; counters are in the journal).
VEK_ENGINE_API const std::vector<ProjectorRequest>& Projectors();
VEK_ENGINE_API const std::vector<LightRequest>& Lights();
VEK_ENGINE_API const std::vector<int>& BrushModelsDrawn();
VEK_ENGINE_API std::size_t ProjectorCount();   // in either mode
VEK_ENGINE_API std::size_t LightCount();
VEK_ENGINE_API std::size_t BrushDrawCount();
// Draws by model in order of each model's first draw, in either mode: one
// entry per model however many frames are drawn, so a host can count a
// long run's draws with the journal in CountersOnly mode.
VEK_ENGINE_API const std::vector<BrushDrawTally>& BrushDrawsByModel();

// While refusing, vekQWorld_AllocateProj returns null.
VEK_ENGINE_API void RefuseProjectors(bool refuse);

// Forgets the requests and frees the projector records it handed out.
VEK_ENGINE_API void Reset();

}  // namespace nyWorld

#endif  // NY_WORLD_H
