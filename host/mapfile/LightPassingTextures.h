// LightPassingTextures.h - the texture names that make a brush no wall to
// light: the tool textures compilers take out of the solid world (clip,
// hint, skip, trigger, origin, area portals), fog and liquids.
//
// Editors of every generation name them alike: "clip", "common/clip",
// "textures/common/weapclip", "*water1", "liquids/clear_calm1". The test
// is on the whole name, ASCII letter case ignored: a name holding one of
// the words, or a last part that opens with '*' (the first generation's
// liquids). Sky is a wall: it closes the level.
#ifndef VEKHOST_MAPFILE_LIGHTPASSINGTEXTURES_H
#define VEKHOST_MAPFILE_LIGHTPASSINGTEXTURES_H

#include <string_view>

namespace vekHost {

bool TextureLetsLightThrough(std::string_view texture);

}  // namespace vekHost

#endif  // VEKHOST_MAPFILE_LIGHTPASSINGTEXTURES_H
