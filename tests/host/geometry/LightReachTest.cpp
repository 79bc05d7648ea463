// A light's reach among brushes cut at its height: closed rooms, walls and
// corridors against their areas worked out by hand; the cut of one brush;
// and the grid that finds the brushes near a light.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/BrushGrid.h"
#include "geometry/BrushSlice.h"
#include "geometry/LightReach.h"
#include "geometry/VisibleRegion.h"

namespace {

using vekHost::LightReach;
using vekHost::Plane;
using vekHost::PlanPoint;
using vekHost::SolidBrush;
using vekHost::Vec3;

constexpr double kPi = 3.14159265358979323846;

SolidBrush Box(Vec3 low, Vec3 high) {
    SolidBrush brush;
    brush.low = low;
    brush.high = high;
    brush.planes = {{{1, 0, 0}, high.x},  {{-1, 0, 0}, -low.x}, {{0, 1, 0}, high.y},
                    {{0, -1, 0}, -low.y}, {{0, 0, 1}, high.z},  {{0, 0, -1}, -low.z}};
    return brush;
}

double Area(const std::vector<PlanPoint>& polygon) {
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const PlanPoint& a = polygon[i];
        const PlanPoint& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

// The polygon that stands for a circle of this radius.
double CircleArea(double radius) {
    return vekHost::kCircleSides / 2.0 * radius * radius *
           std::sin(2.0 * kPi / vekHost::kCircleSides);
}

// The four walls, floor and ceiling of a room whose inside is 0..256 in
// plan and 0..128 high.
std::vector<SolidBrush> ClosedRoom() {
    return {Box({-16, -16, 0}, {0, 272, 128}),   Box({256, -16, 0}, {272, 272, 128}),
            Box({-16, -16, 0}, {272, 0, 128}),   Box({-16, 256, 0}, {272, 272, 128}),
            Box({-16, -16, -16}, {272, 272, 0}), Box({-16, -16, 128}, {272, 272, 144})};
}

struct ReachCase {
    const char* what;
    std::vector<SolidBrush> brushes;
    Vec3 light;
    double radius;
    double area;                    // worked out by hand
    double minX, minY, maxX, maxY;  // no corner beyond
    std::size_t corners = 0;        // 0: not checked
};

TEST(LightReach, StopsAtTheWallsAroundIt) {
    const double r = 200.0;
    // The disc beyond a line at distance d from its centre.
    const auto beyond = [r](double d) {
        return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
    };
    // The disc between two lines at distance h either side of its centre.
    const double h = 64.0;
    const double strip = 2.0 * (h * std::sqrt(r * r - h * h) + r * r * std::asin(h / r));
    const std::vector<SolidBrush> wall = {Box({-1000, 0, 0}, {1000, 16, 128})};
    const std::vector<SolidBrush> corridor = {Box({-1000, 64, 0}, {1000, 80, 128}),
                                              Box({-1000, -80, 0}, {1000, -64, 128})};
    const ReachCase cases[] = {
        {"closed room: its inside, nothing past its walls",
         ClosedRoom(),
         {128, 128, 64},
         300,
         256.0 * 256.0,
         0,
         0,
         256,
         256,
         4},
        {"closed room larger than the radius: the circle",
         ClosedRoom(),
         {128, 128, 64},
         100,
         CircleArea(100),
         28,
         28,
         228,
         228,
         vekHost::kCircleSides},
        {"beside a wall: half a disc",
         wall,
         {0, -1, 64},
         r,
         kPi * r * r - beyond(1.0),
         -r,
         -1 - r,
         r,
         0},
        {"in a corridor: the strip between its walls",
         corridor,
         {0, 0, 64},
         r,
         strip,
         -r,
         -h,
         r,
         h},
        {"above the walls: the circle",
         corridor,
         {0, 0, 200},
         r,
         CircleArea(r),
         -r,
         -r,
         r,
         r,
         vekHost::kCircleSides},
        {"on the floor's top: beside it, not in it",
         {Box({-500, -500, -16}, {500, 500, 0})},
         {0, 0, 0},
         r,
         CircleArea(r),
         -r,
         -r,
         r,
         r,
         vekHost::kCircleSides},
        {"inside a pillar: the pillar passed over",
         {Box({-8, -8, 0}, {8, 8, 128})},
         {0, 0, 64},
         r,
         CircleArea(r),
         -r,
         -r,
         r,
         r,
         vekHost::kCircleSides},
        {"no radius: nothing", wall, {0, -1, 64}, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LightReach reach(c.brushes);
        const std::vector<PlanPoint> region = reach.Reach(c.light, c.radius);
        if (c.area == 0.0) {
            EXPECT_TRUE(region.empty());
            continue;
        }
        // Counter-clockwise, within a 64-gon's difference of the true area.
        EXPECT_NEAR(Area(region), c.area, c.area * 0.01);
        if (c.corners != 0) {
            EXPECT_EQ(region.size(), c.corners);
        }
        for (const PlanPoint& p : region) {
            EXPECT_GE(p.x, c.minX - 1e-3);
            EXPECT_GE(p.y, c.minY - 1e-3);
            EXPECT_LE(p.x, c.maxX + 1e-3);
            EXPECT_LE(p.y, c.maxY + 1e-3);
        }
    }
}

// A light at a doorway of the room sees in through it: the reach is the
// room's inside and the part of the disc outside the doorway's wall.
TEST(LightReach, SeesThroughAGapAndNotPastItsSides) {
    // The room's south wall in two pieces with a gap at 112..144.
    std::vector<SolidBrush> room = ClosedRoom();
    room[2] = Box({-16, -16, 0}, {112, 0, 128});
    room.push_back(Box({144, -16, 0}, {272, 0, 128}));
    const LightReach reach(room);
    const std::vector<PlanPoint> region = reach.Reach({128, 128, 64}, 400);
    double lowest = 0.0;
    for (const PlanPoint& p : region) {
        lowest = std::min(lowest, p.y);
        // Below the wall only what the gap lets through: within the lines
        // from the light through the gap's ends.
        if (p.y < -16.0 - 1e-3) {
            EXPECT_LE(std::fabs(p.x - 128.0), 16.0 * (128.0 - p.y) / 128.0 + 1e-3)
                << p.x << " " << p.y;
        }
    }
    EXPECT_LT(lowest, -200.0);  // it reaches out through the gap
    EXPECT_GT(Area(region), 256.0 * 256.0);
}

TEST(BrushSlice, CutAtAHeight) {
    const SolidBrush box = Box({0, 0, 0}, {64, 32, 64});
    // The wedge of the box under the slope x + z = 64.
    SolidBrush wedge = box;
    wedge.planes[0] = Plane{{std::sqrt(0.5), 0, std::sqrt(0.5)}, 64.0 * std::sqrt(0.5)};
    const struct {
        const char* what;
        const SolidBrush& brush;
        double height;
        double area;
    } cases[] = {
        {"through the box", box, 32, 64.0 * 32.0},
        {"at its top", box, 64, 0},
        {"at its foot", box, 0, 0},
        {"above it", box, 100, 0},
        {"through the wedge", wedge, 48, 16.0 * 32.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PlanPoint> cut =
            vekHost::SliceSolid(c.brush.planes, c.height, {c.brush.low.x, c.brush.low.y},
                                {c.brush.high.x, c.brush.high.y});
        EXPECT_NEAR(cut.empty() ? 0.0 : Area(cut), c.area, 1e-6);
    }
}

// The grid finds what a look at every box finds, over boxes of many sizes,
// an outer hull among them, and areas inside, across and beyond them.
TEST(BrushGrid, FindsWhatALookAtEveryBoxFinds) {
    uint64_t state = 88172645463325252ull;
    const auto next = [&state](double range) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state % 1000000) / 1000000.0 * range;
    };
    std::vector<vekHost::PlanBox> boxes;
    for (int i = 0; i < 2000; ++i) {
        const double x = next(8192) - 4096, y = next(8192) - 4096;
        const double side = i % 100 == 0 ? next(2000) : next(64) + 1;
        boxes.push_back({{x, y}, {x + side, y + next(64) + 1}});
    }
    boxes.push_back({{-5000, -5000}, {5000, 5000}});
    const vekHost::BrushGrid grid(boxes);
    std::vector<std::size_t> found;
    for (int q = 0; q < 300; ++q) {
        const double x = next(12000) - 6000, y = next(12000) - 6000, side = next(600);
        const vekHost::PlanBox area{{x, y}, {x + side, y + side}};
        grid.Query(area, &found);
        std::vector<bool> got(boxes.size(), false);
        for (const std::size_t i : found) {
            ASSERT_FALSE(got[i]) << "found twice: " << i;
            got[i] = true;
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const vekHost::PlanBox& b = boxes[i];
            const bool overlaps = !(b.high.x < area.low.x || b.low.x > area.high.x ||
                                    b.high.y < area.low.y || b.low.y > area.high.y);
            ASSERT_EQ(got[i], overlaps) << "query " << q << ", box " << i;
        }
    }
}

}  // namespace
