// MapKeyValues.h - the values of the map keys whose syntax the host checks
// itself before handing an entity on.
#ifndef VEKHOST_MAPFILE_MAPKEYVALUES_H
#define VEKHOST_MAPFILE_MAPKEYVALUES_H

#include <cstdint>
#include <string_view>

namespace vekHost {

// "*N": a brush model by its number, N a non-negative int32 in decimal
// digits (no sign, no blanks). *model is written only on success.
bool ParseBrushModel(std::string_view value, int32_t* model);

// A "*" and decimal digits only, whatever their value: the text means a
// brush model, so a number no int32 holds is a fault of the map, where any
// other model text names a model file and is no brush model at all.
bool LooksLikeBrushModel(std::string_view value);

// "x y z": exactly three finite point-decimal numbers separated by blanks
// (spaces, tabs), each with an optional '+'; blanks around them are
// ignored. NaN and infinities are refused: no position in the plan or the
// reports can be made of them. The engine stand-in's vekQWorld_GetCoordsValue
// (engine/nyWorld/Keys.cpp) reads the same syntax but passes NaN and
// infinities on, as the engine does for any key. out is written only on
// success.
bool ParseOrigin(std::string_view value, float out[3]);

}  // namespace vekHost

#endif  // VEKHOST_MAPFILE_MAPKEYVALUES_H
