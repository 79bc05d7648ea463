// BrushPlanes.h - the planes of a brush block and the control points of a
// patch block, read from the block's text as the map reader found it.
//
//   { ( x y z ) ( x y z ) ( x y z ) texture ... }           three points a plane
//   { ( x y z ) ( x y z ) ( x y z ) texture [ ux uy uz uoff ] [ vx vy vz voff ] ... }
//   { brushDef { ( x y z ) ( x y z ) ( x y z ) ( ( a b c ) ( d e f ) ) texture ... } }
//   { brushDef3 { ( a b c d ) ( ( a b c ) ( d e f ) ) "texture" ... } }
//   { patchDef2 { texture ( w h ... ) ( ( ( x y z u v ) ... ) ... ) } }   and patchDef3
//
// A plane's three points are listed clockwise as seen from outside the
// brush; a brushDef3 plane is a x + b y + c z + d = 0 with (a b c) pointing
// out of the brush. Only parenthesised groups standing at the face list's
// top level are read: texture names, brackets and the numbers after them
// are passed over, and a group of groups (a texture matrix) is skipped
// whole. Parentheses are tokens of their own, separated by blanks.
#ifndef VEKHOST_MAPFILE_BRUSHPLANES_H
#define VEKHOST_MAPFILE_BRUSHPLANES_H

#include <string_view>
#include <vector>

namespace vekHost {

enum class BlockForm {
    kBrush,      // three points a plane, with or without Valve-220 brackets
    kBrushDef,   // three points a plane, with a texture matrix
    kBrushDef3,  // a plane equation a plane
    kPatch,      // patchDef2 or patchDef3
};

struct BlockPoint {
    double x, y, z;
};

// A brush's plane as written: three points, or an equation in points[0]
// (a b c) and d; and the name of its texture, the first word after them
// (and after a texture matrix), quotes taken off; empty when none follows.
struct BlockFace {
    BlockPoint points[3];
    double d = 0.0;
    bool equation = false;
    std::string_view texture;  // a view into the block
};

struct BlockShape {
    BlockForm form = BlockForm::kBrush;
    std::vector<BlockFace> faces;    // a brush's
    std::vector<BlockPoint> points;  // a patch's control points
};

// block runs from its '{' to past its '}'. False when its planes or points
// cannot be read (a group that is no list of numbers, a face with a point
// missing, a patch without points); *shape then holds what was read.
bool ReadBlockShape(std::string_view block, BlockShape* shape);

}  // namespace vekHost

#endif  // VEKHOST_MAPFILE_BRUSHPLANES_H
