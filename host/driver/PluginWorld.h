// PluginWorld.h - the static entities of one class, as the engine hands them to
// a custom class: an entity record and a key source for each.
//
// The plug-in keeps pointers to the records (and passes their position
// fields to the engine), and may keep the key texts it is handed, so both
// stay at fixed addresses from Build to the PluginWorld's end.
#ifndef VEKHOST_DRIVER_PLUGINWORLD_H
#define VEKHOST_DRIVER_PLUGINWORLD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/ClassObject.h"
#include "mapfile/MapParser.h"
#include "ny/nyWorld.h"
#include "vekEngine.h"
#include "vekPlugin.h"

namespace vekDriver {

using vekHost::MapEntity;
using vekHost::MapParseResult;

// The entity event codes the engine sends.
constexpr int32_t kEventDraw = VEK_EVENT_DRAW;
constexpr int32_t kEventRelease = VEK_EVENT_RELEASE;

// brushModel of an entity without a "model" "*N" key. -1, not 0: "*0" is
// a real model number (the world's own geometry in map files).
constexpr int32_t kNoBrushModel = -1;

// What a caller shows of a world's run: each stage as it starts and ends,
// and each frame as it is drawn. Told nothing of a stage a fault skips.
class WorldProgress {
public:
    virtual ~WorldProgress() = default;
    virtual void StartCreating(std::size_t entities) = 0;
    virtual void EndCreating() = 0;
    virtual void StartDrawing(int32_t frames) = 0;
    virtual void Drew(int32_t framesDone) = 0;
    virtual void EndDrawing() = 0;
};

struct WorldEntity {
    std::size_t mapIndex = 0;  // place among all the map's entities, from 0
    uint32_t line = 0;         // where its '{' stands
    uint32_t column = 0;
    vekQEntityRef record{};    // position from "origin" (else 0 0 0), brushModel
    nyWorld::EntityKeys keys;  // every pair of the map entity, in order, as views
    bool created = false;      // CreateCustomStatic was called
    long createResult = 0;
};

class PluginWorld {
public:
    PluginWorld() = default;
    PluginWorld(const PluginWorld&) = delete;
    PluginWorld& operator=(const PluginWorld&) = delete;

    // Takes the entities whose first "classname" equals className, in any
    // ASCII letter case. Their key sources point into map's bytes (a parse
    // that owns them), which the plug-in may write to and which must
    // outlive the PluginWorld. False, with "file:line:column: ..." at the key in
    // *error, for an "origin" that is not three finite numbers. Builds once
    // only.
    bool Build(MapParseResult& map, const std::string& className, const std::string& mapName,
               std::string* error);
    // "file:line:column: warning: ..." for what Build took but a person would
    // want to know: a key given twice in an entity, a "model" that is no
    // "*N". In map order, except that past the first kMostDuplicatesNamed
    // keys given twice the rest are only counted, in one warning at the end
    // that stands at the first of them: a map may repeat a key millions of
    // times, and a line for each would hold the map many times over.
    static constexpr std::size_t kMostDuplicatesNamed = 100;
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // CreateCustomStatic for every entity, in map order, through the class's
    // table.
    void CreateAll(ClassObject custom);
    // The event for every entity whose record has an event routine. A
    // routine that throws is kept as a fault (CallGuard.h) and the event
    // goes on to the next entity; draw events are numbered from 1 in the
    // faults' names.
    void SendEvent(int32_t event);
    // What the engine does with a built world: CreateAll, frames draw
    // events, then the release event. After a call into the plug-in threw
    // (before the run or during it) the run goes straight to the release
    // event: the class is left as the engine would leave it. progress,
    // when given, is told of each stage.
    void Run(ClassObject custom, int32_t frames, WorldProgress* progress = nullptr);

    const std::vector<WorldEntity>& Entities() const { return entities_; }
    // The entity whose record's position field is at address, or null: the
    // engine is given that address, so it names the entity.
    const WorldEntity* FindByPosition(const D3DXVECTOR3* address) const;

private:
    static std::string EntityName(std::size_t mapIndex, const std::string& className);
    // The entity from the map's entity at mapIndex, its key source's pairs
    // from *nextKey on, which it moves past them. False, with *error, for an
    // "origin" that is not three finite numbers.
    bool TakeEntity(MapParseResult& map, std::size_t mapIndex, const std::string& className,
                    const std::string& mapName, nyWorld::EntityKey** nextKey, WorldEntity* entity,
                    std::string* error);
    // The one warning that counts the keys given twice past those named.
    void WarnOfUnnamedDuplicates();
    static constexpr uint32_t kNoEarlierKey = UINT32_MAX;
    // (*earlier)[i]: the first pair before pair i with its key, or
    // kNoEarlierKey. Linear in the pairs.
    static void FindEarlierKeys(const vekHost::MapKeys& keys, std::vector<uint32_t>* earlier);
    void WarnOfDuplicates(const MapEntity& source, std::size_t mapIndex,
                          const std::string& className, const std::string& mapName);

    std::vector<WorldEntity> entities_;     // sized once, never grown
    std::vector<nyWorld::EntityKey> keys_;  // the key sources' pairs, sized once
    std::vector<std::string> warnings_;
    std::vector<uint32_t> earlierKeys_;  // FindEarlierKeys' answer, room kept between entities
    std::size_t duplicatesNamed_ = 0;
    std::size_t duplicatesUnnamed_ = 0;
    std::size_t unnamedEntities_ = 0;  // holding the unnamed ones
    std::size_t lastUnnamedEntity_ = SIZE_MAX;
    std::string firstUnnamed_;  // "file:line:column: " of the first unnamed one
    bool built_ = false;
    int32_t draws_ = 0;  // the draw events sent so far
};

}  // namespace vekDriver

#endif  // VEKHOST_DRIVER_PLUGINWORLD_H
