// Random entities, and a world of them driven through a class.
#include "CheckWorld.h"

#include "NumberFormat.h"
#include "World.h"

namespace vekHost {

namespace {

// Makes seeded random entities and runs a class over a world built from them. RandomEntities
// varies which keys are present and what they hold; DriveWorld builds a world from such a list and
// runs it for the given frames, or returns before Run gets the class when the build fails.
const char* const kAxes[] = {"x", "y", "z", "X", "Y", "Z", "", "diagonal"};

std::string RandomOrigin(SeededRandom* random) {
    return FloatText(random->Between(-8192.0f, 8192.0f)) + ' ' +
           FloatText(random->Between(-8192.0f, 8192.0f)) + ' ' +
           FloatText(random->Between(-1024.0f, 1024.0f));
}

}  // namespace

std::vector<MapEntity> RandomEntities(SeededRandom* random, std::size_t count,
                                      const std::string& className) {
    std::vector<MapEntity> entities(count);
    for (std::size_t i = 0; i < count; ++i) {
        MapEntity& entity = entities[i];
        entity.line = static_cast<uint32_t>(i + 1);
        entity.column = 1;
        entity.keys.emplace_back("classname", className);
        if (random->Below(16) != 0) entity.keys.emplace_back("origin", RandomOrigin(random));
        const uint32_t axis = random->Below(10);
        // Draws 0 to 7 index the eight entries of kAxes, the empty one included; 8 and 9 leave the
        // key out.
        if (axis < 8) entity.keys.emplace_back("axis", kAxes[axis]);
        // 0 and 1 give a brush model, 2 a model file, 3 no model key.
        const uint32_t model = random->Below(4);
        if (model < 2) entity.keys.emplace_back("model", "*" + UnsignedText(random->Below(64)));
        if (model == 2) entity.keys.emplace_back("model", "models/lamp.md3");
    }
    return entities;
}

bool DriveWorld(vekDriver::ClassObject custom, const std::vector<MapEntity>& entities,
                const std::string& className, int frames, std::string* message) {
    vekDriver::World world;
    if (!world.Build(entities, className, "random world", message)) return false;
    world.Run(custom, frames);
    return true;
}

}  // namespace vekHost
