// Random entities, and a world of them driven through a class.
#include "vekhost/validate/checks/support/RandomWorld.h"

#include "common/NumberFormat.h"
#include "session/EngineVerdict.h"
#include "driver/PluginWorld.h"
#include "ny/nyMemLeak.h"
#include "vekhost/validate/checks/support/CheckHelpers.h"

namespace vekHost {

namespace {

// Draws of each entity: enough for a fault that shows after the first few
// (a count the instance keeps, a buffer that fills) to show here.
constexpr int kDrawsPerEntity = 8;

// RandomEntities indexes this with draws below 8, so its length and the bound there must change
// together.
const char* const kAxes[] = {"x", "y", "z", "X", "Y", "Z", "", "diagonal"};

std::string RandomOrigin(SeededRandom* random) {
    return FloatText(random->Between(-8192.0f, 8192.0f)) + ' ' +
           FloatText(random->Between(-8192.0f, 8192.0f)) + ' ' +
           FloatText(random->Between(-1024.0f, 1024.0f));
}

// Appends one key and value in map syntax with a leading blank, as in "axis" "x". Nothing is
// escaped, so neither text may hold a double quote.
void AppendPair(std::string* map, const char* key, const std::string& value) {
    *map += " \"";
    *map += key;
    *map += "\" \"";
    *map += value;
    *map += '"';
}

}  // namespace

// Makes the text and sends it through the map parser, so the entities arrive as a file's would.
// The result may be a failure, which DriveWorld reports.
MapParseResult RandomEntities(SeededRandom* random, std::size_t count,
                              const std::string& className) {
    // One entity a line, so that entity i stands at line i + 1, column 1.
    std::string map;
    for (std::size_t i = 0; i < count; ++i) {
        map += '{';
        AppendPair(&map, "classname", className);
        // About one entity in sixteen gets no origin.
        if (random->Below(16) != 0) AppendPair(&map, "origin", RandomOrigin(random));
        // Draws 0 to 7 choose from kAxes, where one entry is an empty text; 8 and 9 leave the key
        // out, about one entity in five.
        const uint32_t axis = random->Below(10);
        if (axis < 8) AppendPair(&map, "axis", kAxes[axis]);
        // 0 and 1 give a brush model, "*0" to "*63", 2 gives a file model, and 3 leaves the entity
        // without a model.
        const uint32_t model = random->Below(4);
        if (model < 2) AppendPair(&map, "model", "*" + UnsignedText(random->Below(64)));
        if (model == 2) AppendPair(&map, "model", "models/lamp.md3");
        map += " }\n";
    }
    return ParseMapText(std::move(map), "random world");
}

// The world is local, so it is gone again when this returns, and what a caller then finds alive
// was left behind by the run.
bool DriveWorld(vekDriver::ClassObject custom, MapParseResult& map, const std::string& className,
                int frames, std::string* message) {
    if (!map.ok) {
        *message = map.error;
        return false;
    }
    vekDriver::PluginWorld world;
    if (!world.Build(map, className, "random world", message)) return false;
    world.Run(custom, frames);
    return true;
}

bool WorldLeavesNothing(CheckSession* session, SeededRandom* random, std::size_t count,
                        std::string* message) {
    // Taken before the world exists, so that blocks the class object already holds are not blamed
    // on the entities.
    const std::vector<nyMemLeak::Block> before = nyMemLeak::LiveBlocks();
    MapParseResult map = RandomEntities(random, count, kCheckClassName);
    if (!DriveWorld(session->Module(), map, kCheckClassName, kDrawsPerEntity, message))
        return false;
    // Judged while the class object still lives: a block found here was left by the entities, not
    // by the deletion that follows.
    const std::string left = vekDriver::NewLiveBlocks(before);
    if (!left.empty())
        return Fail(message, "after " + UnsignedText(count) + " entities were released: " + left);
    // Only now may the class's own blocks be judged. On success the session has no usable object
    // left; on the failures above it still has one, which its destructor deletes.
    session->DeleteClass();
    const std::string leftovers = vekDriver::JudgeEngine().Text();
    if (!leftovers.empty())
        return Fail(message, "after the class object was deleted: " + leftovers);
    return true;
}

}  // namespace vekHost
