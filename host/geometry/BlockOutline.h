// BlockOutline.h - what a brush or patch block of a map covers in plan:
// a brush's solid seen from above, a patch's control points' hull; and the
// same seen from the front and from the side, with its heights.
#ifndef VEKHOST_GEOMETRY_BLOCKOUTLINE_H
#define VEKHOST_GEOMETRY_BLOCKOUTLINE_H

#include <cstddef>
#include <string_view>
#include <vector>

#include "geometry/ConvexSolid.h"

namespace vekHost {

enum class OutlineFault {
    kNone,
    kUnreadable,     // planes or points that cannot be read (BrushPlanes.h)
    kTooFewPlanes,   // a brush of fewer than 4
    kTooManyPlanes,  // a brush of more than kMostBrushPlanes
    kBadPlane,       // three points in a line, or a zero normal
    kOpen,           // parallel sides with no cap: unbounded
    kEmpty,          // no volume behind the planes
    kNoOutline,      // a patch whose points stand on one spot in plan
};

struct BlockOutline {
    OutlineFault fault = OutlineFault::kNone;
    // Counter-clockwise; a brush's three corners or more, a patch's two or
    // more (two for a flat upright patch). Empty unless kNone.
    std::vector<PlanPoint> corners;
    // The same from the front (x right, z up) and from the side (y right,
    // z up): two corners or more, one for a patch that is a point seen so.
    std::vector<PlanPoint> front;
    std::vector<PlanPoint> side;
    double zMin = 0.0, zMax = 0.0;  // the lowest and highest corner or point
    std::vector<Plane> planes;      // a brush's, where the solid lies behind them
    // A brush all of whose faces carry textures that let light through
    // (LightPassingTextures.h): a clip, hint or trigger brush, a liquid.
    bool letsLightThrough = false;
};

// The most planes a brush may have. The map editors of this format hold
// at most 1,024 faces a brush, and the compilers take 300 to 1,024 sides;
// the largest brush of 40 public real maps has 18. A brush beyond it was
// not written by an editor, and is refused rather than solved.
constexpr std::size_t kMostBrushPlanes = 1024;

// block runs from its '{' to past its '}'; patch as the map reader saw it.
// offset is added to every point: the editors of the brushDef3 generation
// write the blocks of an entity with an "origin" relative to it.
BlockOutline OutlineOfBlock(std::string_view block, bool patch, const Vec3& offset = {0, 0, 0});
// The same into *outline, whose lists keep their room: the plan reads
// hundreds of thousands of blocks, and fresh lists for each cost more than
// solving most of them.
void OutlineOfBlock(std::string_view block, bool patch, const Vec3& offset, BlockOutline* outline);

}  // namespace vekHost

#endif  // VEKHOST_GEOMETRY_BLOCKOUTLINE_H
