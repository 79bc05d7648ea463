// Random entities and the leak tracker's view of them.
#include "CheckWorld.h"

#include <map>
#include <set>

#include "NumberFormat.h"
#include "World.h"
#include "ny/nyShader.h"

namespace vekHost {

namespace {

const char* const kAxes[] = {"x", "y", "z", "X", "Y", "Z", "", "diagonal"};

std::string RandomOrigin(SeededRandom* random) {
    return FloatText(random->Between(-8192.0f, 8192.0f)) + ' ' +
           FloatText(random->Between(-8192.0f, 8192.0f)) + ' ' +
           FloatText(random->Between(-1024.0f, 1024.0f));
}

std::string Tag(const nyMemLeak::Block& block) {
    return std::string(block.sourceFile != nullptr ? block.sourceFile : "(null)") + ":" +
           IntText(block.sourceLine);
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
        if (axis < 8) entity.keys.emplace_back("axis", kAxes[axis]);
        const uint32_t model = random->Below(4);
        if (model < 2) entity.keys.emplace_back("model", "*" + UnsignedText(random->Below(64)));
        if (model == 2) entity.keys.emplace_back("model", "models/lamp.md3");
    }
    return entities;
}

bool DriveWorld(vekCustomClass* custom, const std::vector<MapEntity>& entities,
                const std::string& className, int frames, std::string* message) {
    World world;
    if (!world.Build(entities, className, "random world", message)) return false;
    world.CreateAll(custom);
    for (int frame = 0; frame < frames; ++frame) world.SendEvent(2);
    world.SendEvent(4);
    return true;
}

std::string NewLiveBlocks(const std::vector<nyMemLeak::Block>& before) {
    std::set<void*> old;
    for (const nyMemLeak::Block& block : before) old.insert(block.address);
    std::map<std::string, std::size_t> byTag;
    std::size_t total = 0;
    for (const nyMemLeak::Block& block : nyMemLeak::LiveBlocks()) {
        if (old.count(block.address) != 0) continue;
        ++byTag[Tag(block)];
        ++total;
    }
    if (total == 0) return std::string();
    std::string text = UnsignedText(total) + (total == 1 ? " tracked block" : " tracked blocks") +
                       " left live:";
    for (const auto& [tag, count] : byTag) text += " " + tag + " x" + UnsignedText(count);
    return text;
}

std::string EngineLeftovers() {
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    const std::string live = NewLiveBlocks({});
    if (!live.empty()) add(live);
    if (!nyMemLeak::BadFrees().empty())
        add(UnsignedText(nyMemLeak::BadFrees().size()) + " bad frees of tracked memory");
    if (!nyMemLeak::DuplicateAllocs().empty())
        add(UnsignedText(nyMemLeak::DuplicateAllocs().size()) + " blocks reported twice");
    if (nyShader::LiveCount() != 0) add(UnsignedText(nyShader::LiveCount()) + " shaders still live");
    if (nyShader::BadDestroys() != 0)
        add(UnsignedText(nyShader::BadDestroys()) + " destroys of shaders that were not live");
    return text;
}

}  // namespace vekHost
