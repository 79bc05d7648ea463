// A solid from its planes: exact corners of solids whose corners are known,
// corners where more than three planes meet, repeated and redundant planes,
// and every plane of a many-sided solid left with a face.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/ConvexSolid.h"

namespace {

using vekHost::ConvexSolid;
using vekHost::Plane;
using vekHost::SolidFault;
using vekHost::SolveConvexSolid;
using vekHost::Vec3;

constexpr double kPi = 3.14159265358979323846;

// The plane x a + y b + z c = d, solid on the side of less.
Plane Toward(double x, double y, double z, double dist) {
    Plane plane;
    EXPECT_TRUE(vekHost::PlaneFromEquation(x, y, z, -dist, &plane));
    return plane;
}

std::vector<Plane> BoxPlanes(double half) {
    return {Toward(1, 0, 0, half),  Toward(-1, 0, 0, half), Toward(0, 1, 0, half),
            Toward(0, -1, 0, half), Toward(0, 0, 1, half),  Toward(0, 0, -1, half)};
}

// x from -10 to 30, y from 5 to 7, z from -100 to -50, its sides in no
// axis order.
std::vector<Plane> OffCentreBox() {
    return {Toward(0, 0, -1, 100), Toward(1, 0, 0, 30), Toward(0, 1, 0, 7),
            Toward(-1, 0, 0, 10),  Toward(0, 0, 1, -50), Toward(0, -1, 0, -5)};
}

// An upright prism of `sides` sides about a circle of this radius, 0 to 64
// high; radius enough that each corner stands out of its sides' neighbours
// by more than the epsilon.
std::vector<Plane> Prism(int sides, double radius) {
    std::vector<Plane> planes{Toward(0, 0, 1, 64), Toward(0, 0, -1, 0)};
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * kPi * i / sides;
        planes.push_back(Toward(std::cos(a), std::sin(a), 0, radius));
    }
    return planes;
}

// The corners, each once (to a thousandth of a unit).
std::set<std::tuple<long long, long long, long long>> Distinct(const std::vector<Vec3>& vertices) {
    std::set<std::tuple<long long, long long, long long>> corners;
    for (const Vec3& v : vertices)
        corners.emplace(std::llround(v.x * 1000), std::llround(v.y * 1000),
                        std::llround(v.z * 1000));
    return corners;
}

double Above(const Plane& plane, const Vec3& v) {
    return plane.normal.x * v.x + plane.normal.y * v.y + plane.normal.z * v.z - plane.dist;
}

// Every corner inside every plane, and every plane that bounds the solid
// holding three corners or more.
void ExpectBoundedBy(const std::vector<Plane>& planes, const ConvexSolid& solid) {
    for (const Plane& plane : planes) {
        int on = 0;
        for (const Vec3& v : solid.vertices) {
            ASSERT_LE(Above(plane, v), vekHost::kPlaneEpsilon);
            on += std::fabs(Above(plane, v)) <= vekHost::kPlaneEpsilon;
        }
        EXPECT_TRUE(on == 0 || on >= 3) << on << " corners on a plane";
    }
}

struct SolidCase {
    const char* what;
    std::vector<Plane> planes;
    SolidFault fault;
    std::size_t corners = 0;  // distinct, when kNone
};

void PrintTo(const SolidCase& c, std::ostream* out) { *out << c.what; }

class Solids : public testing::TestWithParam<SolidCase> {};

TEST_P(Solids, HaveTheirCornersOrTheirFault) {
    const SolidCase& c = GetParam();
    const ConvexSolid solid = SolveConvexSolid(c.planes);
    ASSERT_EQ(solid.fault, c.fault);
    if (c.fault != SolidFault::kNone) return;
    EXPECT_EQ(Distinct(solid.vertices).size(), c.corners);
    ExpectBoundedBy(c.planes, solid);
}

std::vector<Plane> With(std::vector<Plane> planes, const std::vector<Plane>& more) {
    planes.insert(planes.end(), more.begin(), more.end());
    return planes;
}

// A square pyramid: four sides meet at its apex, a corner of four planes.
std::vector<Plane> Pyramid() {
    const double s = 1 / std::sqrt(2.0);
    return {Toward(0, 0, -1, 0), Toward(s, 0, s, 64 * s), Toward(-s, 0, s, 64 * s),
            Toward(0, s, s, 64 * s), Toward(0, -s, s, 64 * s)};
}

INSTANTIATE_TEST_SUITE_P(
    Planes, Solids,
    testing::Values(SolidCase{"box", BoxPlanes(32), SolidFault::kNone, 8},
                    SolidCase{"box, each plane twice", With(BoxPlanes(32), BoxPlanes(32)),
                              SolidFault::kNone, 8},
                    SolidCase{"box and planes that cut nothing",
                              With(BoxPlanes(32), {Toward(1, 1, 1, 500), Toward(0, 0, 1, 40)}),
                              SolidFault::kNone, 8},
                    // A plane through the box's corner edge only touches it.
                    SolidCase{"box and a plane touching an edge",
                              With(BoxPlanes(32), {Toward(1, 1, 0, 64)}), SolidFault::kNone, 8},
                    SolidCase{"box with a corner cut off",
                              With(BoxPlanes(32), {Toward(1, 1, 1, 80)}), SolidFault::kNone, 10},
                    SolidCase{"square pyramid", Pyramid(), SolidFault::kNone, 5},
                    SolidCase{"prism of 7 sides", Prism(7, 100), SolidFault::kNone, 14},
                    SolidCase{"prism of 1,000 sides", Prism(1000, 10000), SolidFault::kNone, 2000},
                    SolidCase{"too few",
                              {Toward(1, 0, 0, 1), Toward(0, 1, 0, 1), Toward(0, 0, 1, 1)},
                              SolidFault::kTooFewPlanes},
                    SolidCase{"no top",
                              {Toward(0, 0, -1, 0), Toward(1, 0, 0, 1), Toward(-1, 0, 0, 1),
                               Toward(0, 1, 0, 1), Toward(0, -1, 0, 1)},
                              SolidFault::kOpen},
                    SolidCase{"nothing behind them", With(BoxPlanes(32), {Toward(1, 0, 0, -40)}),
                              SolidFault::kEmpty},
                    SolidCase{"no thickness", With(BoxPlanes(32), {Toward(0, 0, 1, -32)}),
                              SolidFault::kEmpty},
                    // Six axis sides alone, as most brushes are.
                    SolidCase{"box off the origin", OffCentreBox(), SolidFault::kNone, 8},
                    SolidCase{"box of six sides and no thickness",
                              {Toward(1, 0, 0, 8), Toward(-1, 0, 0, 8), Toward(0, 1, 0, 8),
                               Toward(0, -1, 0, 8), Toward(0, 0, 1, 4), Toward(0, 0, -1, -4)},
                              SolidFault::kEmpty},
                    SolidCase{"box of six sides past the cut's reach", BoxPlanes(6e6),
                              SolidFault::kOpen}));

// Each side of a box of six axis sides, listed in no particular order,
// has its four corners on it, counter-clockwise seen from outside.
TEST(ConvexSolid, ABoxOfAxisSidesListsEachSideCounterClockwise) {
    const std::vector<Plane> planes = OffCentreBox();
    const ConvexSolid solid = SolveConvexSolid(planes);
    ASSERT_EQ(solid.fault, SolidFault::kNone);
    ASSERT_EQ(solid.vertices.size(), 4 * planes.size());
    for (std::size_t side = 0; side < planes.size(); ++side) {
        const Vec3* c = &solid.vertices[4 * side];
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(Above(planes[side], c[i]), 0.0, 1e-9);
        const Vec3 a{c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
        const Vec3 b{c[2].x - c[1].x, c[2].y - c[1].y, c[2].z - c[1].z};
        const Vec3 turn{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const Vec3& n = planes[side].normal;
        EXPECT_GT(turn.x * n.x + turn.y * n.y + turn.z * n.z, 0.0) << "side " << side;
    }
}

// Planes all tangent to one sphere: none is redundant, each keeps a face,
// and every corner stands just outside the sphere.
TEST(ConvexSolid, EveryPlaneAroundASphereKeepsAFace) {
    std::vector<Plane> planes;
    const int count = 2000;
    const double golden = kPi * (3 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        const double z = 1 - 2 * (i + 0.5) / count;
        const double r = std::sqrt(1 - z * z);
        planes.push_back(Toward(r * std::cos(golden * i), r * std::sin(golden * i), z, 1000));
    }
    const ConvexSolid solid = SolveConvexSolid(planes);
    ASSERT_EQ(solid.fault, SolidFault::kNone);
    ExpectBoundedBy(planes, solid);
    for (const Plane& plane : planes) {
        const bool hasFace = std::any_of(
            solid.vertices.begin(), solid.vertices.end(),
            [&](const Vec3& v) { return std::fabs(Above(plane, v)) <= vekHost::kPlaneEpsilon; });
        ASSERT_TRUE(hasFace);
    }
    for (const Vec3& v : solid.vertices) {
        const double radius = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        EXPECT_GE(radius, 1000 - vekHost::kPlaneEpsilon);
        EXPECT_LT(radius, 1010);
    }
}

// A corner at -0, as a cut through an axis may leave one, is the corner
// at 0: the reports write no negative zero.
TEST(PlanHull, PutsNoCornerAtNegativeZero) {
    const std::vector<vekHost::PlanPoint> hull =
        vekHost::PlanHull({{-0.0, -0.0}, {8, -0.0}, {8, 8}, {-0.0, 8}, {-0.0001, 4}});
    ASSERT_EQ(hull.size(), 4u);
    for (const vekHost::PlanPoint& p : hull) {
        EXPECT_FALSE(std::signbit(p.x)) << p.x;
        EXPECT_FALSE(std::signbit(p.y)) << p.y;
    }
}

}  // namespace
