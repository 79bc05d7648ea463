// MapGenerator.h - deterministic map text of any size, shaped like what a
// map editor writes for a world of lights: a worldspawn with its brushes,
// then omni2 lights (origin, axis, some a brush model "*N" with its block,
// some a target name) and now and then an entity of a class the host has
// no plug-in for.
#ifndef VEK_BENCH_MAP_MAPGENERATOR_H
#define VEK_BENCH_MAP_MAPGENERATOR_H

#include <cstdint>
#include <cstdio>

namespace vekBench {

// The class name the generated lights carry.
constexpr char kLightClassName[] = "omni2";

// Writes a map of `entities` entities, the worldspawn included, to out.
// The same count gives the same bytes on every machine. False when a write
// fails.
bool WriteMap(std::FILE* out, uint64_t entities);

// Writes an editor source of a level: columns by rows rooms of 512 units
// with floors, ceilings and walls with doorways (brushes, some in the
// Valve-220 form), arches over some doorways (patches), doors in others
// (brush entities with no origin) and one to four lights a room, most of
// the light class. The same size gives the same bytes everywhere.
bool WriteLevelMap(std::FILE* out, int64_t columns, int64_t rows);

// Writes an editor source of an arena: one hall of 8192 units a side and
// 512 high, with pillars on a grid, low and tall walls for cover and
// platforms half way up, and `lights` lights of the light class, most in
// stacks at one spot at different heights. The same count gives the same
// bytes everywhere.
bool WriteArenaMap(std::FILE* out, int64_t lights);

}  // namespace vekBench

#endif  // VEK_BENCH_MAP_MAPGENERATOR_H
