// RunRecord.h - what one run did and what the engine was asked for, taken
// from the stand-ins' inspection APIs, for the three report forms.
#ifndef VEKHOST_VEKHOST_RUN_RECORD_RUNRECORD_H
#define VEKHOST_VEKHOST_RUN_RECORD_RUNRECORD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "session/EngineRows.h"
#include "session/EngineVerdict.h"
#include "session/GuestSession.h"
#include "driver/PluginWorld.h"
#include "mapfile/MapParser.h"
#include "vekhost/run/record/PlanRole.h"
#include "vekEngine.h"

namespace vekHost {

using vekDriver::BrushRow;
using vekDriver::EntityRow;
using vekDriver::kNoBrushModel;
using vekDriver::kNoEntity;
using vekDriver::LightRow;
using vekDriver::PluginWorld;
using vekDriver::ProjectorRow;
using vekDriver::RequestRow;
using vekDriver::ShaderRow;
using vekDriver::WorldEntity;

// A brush's footprint or a patch's outline in plan, its corners
// counter-clockwise in the record's planCorners (a patch's may be two, a
// line).
struct PlanCorner {
    float x, y;
};
struct PlanShape {
    std::size_t entity = 0;  // map index
    std::size_t first = 0;
    uint32_t count = 0;
    bool patch = false;
    PlanRole role = PlanRole::kModel;  // by its entity's classname
    float zMin = 0.0f;                 // the block's lowest and highest point, map units
    float zMax = 0.0f;
    // The same block seen from the front (x right, z up) and from the side
    // (y right, z up), counter-clockwise in the record's frontCorners and
    // sideCorners; count 0 until they are solved.
    std::size_t frontFirst = 0;
    uint32_t frontCount = 0;
    std::size_t sideFirst = 0;
    uint32_t sideCount = 0;
};

// The region an omni light reaches at its own height: the part of its
// radius that the world's solid brushes, cut at that height, leave in its
// sight. Corners counter-clockwise in the record's reachCorners; a light
// that no wall stops has its circle here as a polygon.
struct ReachShape {
    std::size_t light = 0;  // index into the record's lights
    std::size_t first = 0;
    uint32_t count = 0;
};

// The map's brush and patch blocks, and, when they were solved for the
// plan, how many it draws and why the others not.
struct GeometryCounts {
    std::size_t brushes = 0;
    std::size_t patches = 0;
    bool solved = false;  // the counts below are known
    std::size_t drawnBrushes = 0;
    std::size_t drawnPatches = 0;
    std::size_t tooFewPlanes = 0;       // fewer than 4
    std::size_t tooManyPlanes = 0;      // more than kMostBrushPlanes (BlockOutline.h)
    std::size_t badPlanes = 0;          // three points in a line
    std::size_t openSolids = 0;         // unbounded: parallel sides with no cap
    std::size_t emptySolids = 0;        // no volume behind the planes
    std::size_t unreadable = 0;         // brushes whose planes cannot be read
    std::size_t unreadablePatches = 0;  // unreadable, or all on one spot in plan
    std::size_t SkippedBrushes() const {
        return tooFewPlanes + tooManyPlanes + badPlanes + openSolids + emptySolids + unreadable;
    }
};

using vekDriver::LeakSummary;

struct FileStep {
    bool requested = false;
    bool done = false;
    std::string path;
    std::string reason;  // the system's words for a failure: "No space left on device"
};

// The rows of what the engine was asked for (EngineRows: the entities, the
// requests, the shaders, the brush models drawn), and what the run and the
// map add to them.
struct RunRecord : vekDriver::EngineRows {
    std::string mapPath;
    std::string pluginPath;
    std::string className;
    std::string moduleText;
    std::string autosavePath;
    int32_t frames = 0;

    GeometryCounts geometry;
    std::vector<PlanShape> planShapes;  // in map order
    std::vector<PlanCorner> planCorners;
    std::vector<PlanCorner> frontCorners;  // x, z
    std::vector<PlanCorner> sideCorners;   // y, z
    std::vector<ReachShape> reaches;       // by light, for the lights whose reach was solved
    std::vector<PlanCorner> reachCorners;
    int32_t mapVersion = 0;  // of the map's "Version N" line; 0 when it has none
    std::string console;     // what the plug-in printed

    std::size_t shadersCreated = 0;
    std::size_t shadersDestroyed = 0;
    std::size_t shadersLive = 0;
    std::size_t badShaderDestroys = 0;
    LeakSummary leaks;
    FileStep save;
    FileStep backup;

    // Why the run fails (exit status 1), as DecideProblems (RunProblems.h)
    // words and orders them; empty for a clean run.
    std::vector<std::string> problems;
};

// Takes the session's rows, console and the verdict's counts into record;
// guest keeps its verdict's problems, its findings and its faults, which
// DecideProblems reads.
void AdoptGuestRecord(vekDriver::GuestRecord* guest, RunRecord* record);

// The entities' counts of brushes and patches, the map's totals and its
// format version; with solve, also the brushes' solids and the patches'
// outlines in plan, from the front and from the side, and each light's
// reach among the world's solid brushes, for a report that draws the plan
// (a few microseconds a brush and a light, so only then). Call after
// AdoptGuestRecord, which gives the lights, while the map's bytes are
// still held.
void CollectMapGeometry(const MapParseResult& map, bool solve, RunRecord* record);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_RECORD_RUNRECORD_H
