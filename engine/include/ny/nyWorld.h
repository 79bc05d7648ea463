// nyWorld.h - the stand-in world library (nyWorld): entity key sources and
// the record of what the plug-in asked the world for.
#ifndef NY_WORLD_H
#define NY_WORLD_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vekAbi.h"
#include "vekEngine.h"

namespace nyWorld {

// One pair of a key source: two C strings kept by the key source's owner.
// The value is writable: vekQWorld_GetStringValue hands it out as char*,
// and a plug-in may change it in place (lower-case it, say).
struct EntityKey {
    const char* key;
    char* value;
};

// The key source of one entity: its "key" "value" pairs in map order.
// A pointer to one is what the host passes as keySource. The pairs are
// views: the source copies no text, so a plug-in's in-place change shows
// in Value() and in the bytes the texts point into.
class VEK_ENGINE_API EntityKeys {
public:
    EntityKeys() = default;
    // Over count pairs kept by the caller (a map's bytes, say), which must
    // outlive this source.
    EntityKeys(const EntityKey* pairs, std::size_t count) : pairs_(pairs), count_(count) {}
    // A pair whose texts this source keeps a copy of itself, for callers
    // with no buffer of their own to point into (tests, fuzzers).
    void Add(std::string key, std::string value);
    // The first pair with exactly this key, or null.
    const char* Value(const char* key) const { return Find(key); }
    char* MutableValue(const char* key) { return Find(key); }
    std::size_t Count() const { return count_; }
    const EntityKey& At(std::size_t index) const { return pairs_[index]; }

private:
    char* Find(const char* key) const;

    struct OwnedPairs {
        std::vector<EntityKey> pairs;
        std::vector<std::unique_ptr<char[]>> texts;
    };
    const EntityKey* pairs_ = nullptr;
    std::size_t count_ = 0;
    std::unique_ptr<OwnedPairs> owned_;  // only once Add was called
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
VEK_ENGINE_API std::size_t ProjectorCount();  // in either mode
VEK_ENGINE_API std::size_t LightCount();
VEK_ENGINE_API std::size_t BrushDrawCount();
// Draws by model in order of each model's first draw, in either mode: one
// entry per model however many frames are drawn, so a host can count a
// long run's draws with the journal in CountersOnly mode.
VEK_ENGINE_API const std::vector<BrushDrawTally>& BrushDrawsByModel();

// The projector record handed out by vekQWorld_AllocateProj, and not yet
// freed by Reset, that address lies in, with *offset how far into it; null
// when address is in none. The watch asks it of every free it cannot
// place: a search, and a sort of the records made since the last call once
// they are many (left for later when there is no room for it).
VEK_ENGINE_API const vekQEntityRef* ProjectorRecordHolding(const void* address,
                                                           std::size_t* offset);

// While refusing, vekQWorld_AllocateProj returns null.
VEK_ENGINE_API void RefuseProjectors(bool refuse);

// Forgets the requests and frees the projector records it handed out.
VEK_ENGINE_API void Reset();

}  // namespace nyWorld

#endif  // NY_WORLD_H
