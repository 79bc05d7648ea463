// The block readers over arbitrary bytes: every block the map reader finds,
// and the input itself taken as one block, read and solved. An outline is
// there exactly when nothing is wrong, and its corners are finite and
// within the solid's bounds; a light beside the solid reaches a region of
// finite corners within its radius.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "geometry/BlockOutline.h"
#include "geometry/LightReach.h"
#include "mapfile/MapParser.h"

namespace {

void CheckOutline(std::string_view block, bool patch) {
    const vekHost::BlockOutline outline = vekHost::OutlineOfBlock(block, patch);
    if (outline.fault != vekHost::OutlineFault::kNone) {
        FUZZ_CHECK(outline.corners.empty());
        return;
    }
    FUZZ_CHECK(outline.corners.size() >= (patch ? 2u : 3u));
    for (const vekHost::PlanPoint& corner : outline.corners) {
        FUZZ_CHECK(std::isfinite(corner.x) && std::isfinite(corner.y));
        // An open solid reaches past half the starting square; a patch's
        // points are the file's own numbers.
        if (!patch) FUZZ_CHECK(std::fabs(corner.x) <= 5e6 && std::fabs(corner.y) <= 5e6);
    }
    FUZZ_CHECK(outline.zMin <= outline.zMax);
    if (patch) return;
    const vekHost::SolidBrush solid =
        vekHost::MakeSolidBrush(outline.planes, outline.corners, outline.zMin, outline.zMax);
    const vekHost::Vec3 light{outline.corners[0].x - 50.0, outline.corners[0].y,
                              (outline.zMin + outline.zMax) / 2.0};
    constexpr double kRadius = 100.0;
    const vekHost::LightReach reach({solid});
    for (const vekHost::PlanPoint& corner : reach.Reach(light, kRadius)) {
        FUZZ_CHECK(std::isfinite(corner.x) && std::isfinite(corner.y));
        FUZZ_CHECK(std::hypot(corner.x - light.x, corner.y - light.y) <= kRadius + 1e-3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckOutline(text, false);
    CheckOutline(text, true);
    const vekHost::MapParseResult result = vekHost::ParseMap(text, "fuzz.map");
    if (!result.ok) return 0;
    FUZZ_CHECK(result.blocks.size() == result.brushBlocks + result.patchBlocks);
    for (const vekHost::MapBlock& block : result.blocks) {
        FUZZ_CHECK(block.begin < block.end && block.end <= text.size());
        FUZZ_CHECK(text[block.begin] == '{' && text[block.end - 1] == '}');
        FUZZ_CHECK(block.entity < result.entities.size());
        CheckOutline(text.substr(block.begin, block.end - block.begin), block.patch);
    }
    return 0;
}
