/*
 * Times one world's life on a steady clock, restarting the same start point for each phase. The
 * parse result feeds the world's build, and the built world is then populated, sent its events and
 * destroyed. A failed parse or build returns early with error set and ok still false, and the
 * times of the steps not finished stay 0.
 */
#include "WorldBuild.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/PluginWorld.h"
#include "mapfile/MapParser.h"

namespace vekBench {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

WorldBuildResult BuildWorld(std::string_view mapText, vekDriver::ClassObject light,
                            std::string_view className) {
    WorldBuildResult result;
    // What reading the map file gives the host: its bytes in one buffer,
    // which the parse then owns and terminates its texts in.
    std::string bytes(mapText);
    // The copy of the text is made before the clock starts, so parse excludes it.
    Clock::time_point start = Clock::now();
    auto map =
        std::make_unique<vekHost::MapParseResult>(vekHost::ParseMapText(std::move(bytes), "map"));
    result.times.parse = SecondsSince(start);
    if (!map->ok) {
        result.error = map->error;
        return result;
    }
    result.mapEntities = map->entities.size();

    start = Clock::now();
    auto world = std::make_unique<vekDriver::PluginWorld>();
    if (!world->Build(*map, std::string(className), "map", &result.error)) return result;
    result.classEntities = world->Entities().size();
    result.times.keys = SecondsSince(start);

    start = Clock::now();
    world->CreateAll(light);
    result.times.create = SecondsSince(start);

    for (int32_t event : {vekDriver::kEventDraw, vekDriver::kEventRelease}) {
        start = Clock::now();
        world->SendEvent(event);
        (event == vekDriver::kEventDraw ? result.times.draw : result.times.release) =
            SecondsSince(start);
    }

    // Both are reset by hand because leaving their destruction to the end of the function would
    // put it outside the timed span.
    start = Clock::now();
    world.reset();
    map.reset();
    result.times.remove = SecondsSince(start);
    result.ok = true;
    return result;
}

}  // namespace vekBench
