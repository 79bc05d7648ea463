// A block's text to its outline in plan: each brush form read and solved,
// each kind of degenerate brush named, and a patch's hull.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/BlockOutline.h"
#include "geometry/ConvexSolid.h"

namespace {

using vekHost::BlockOutline;
using vekHost::OutlineFault;
using vekHost::OutlineOfBlock;

// The six faces of the box 0..64 on every axis, three points clockwise
// seen from outside, in the order +x -x +y -y +z -z.
const char* const kBoxFaces[6] = {
    "( 64 64 0 ) ( 64 0 0 ) ( 64 0 64 )", "( 0 0 64 ) ( 0 0 0 ) ( 0 64 0 )",
    "( 0 64 64 ) ( 0 64 0 ) ( 64 64 0 )", "( 64 0 0 ) ( 0 0 0 ) ( 0 0 64 )",
    "( 64 0 64 ) ( 0 0 64 ) ( 0 64 64 )", "( 0 64 0 ) ( 0 0 0 ) ( 64 0 0 )"};

// A brush of the box's faces, `skip` of them left out and `replace` standing
// in for face `at`, each followed by the texture part.
std::string Box(const std::string& texture, int skip = -1, int at = -1,
                const std::string& replace = "") {
    std::string text = "{\n";
    for (int face = 0; face < 6; ++face) {
        if (face == skip) continue;
        text += (face == at ? replace : std::string(kBoxFaces[face])) + " " + texture + "\n";
    }
    return text + "}";
}

struct OutlineCase {
    const char* what;
    std::string block;
    bool patch;
    OutlineFault fault;
    std::size_t corners = 0;  // when kNone
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

void PrintTo(const OutlineCase& c, std::ostream* out) { *out << c.what; }

class BlockOutlines : public testing::TestWithParam<OutlineCase> {};

TEST_P(BlockOutlines, SolvedOrSkippedForTheirReason) {
    const OutlineCase& c = GetParam();
    const BlockOutline outline = OutlineOfBlock(c.block, c.patch);
    ASSERT_EQ(outline.fault, c.fault);
    if (c.fault != OutlineFault::kNone) {
        EXPECT_TRUE(outline.corners.empty());
        return;
    }
    ASSERT_EQ(outline.corners.size(), c.corners);
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const vekHost::PlanPoint& p : outline.corners) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, c.minX, 1e-6);
    EXPECT_NEAR(minY, c.minY, 1e-6);
    EXPECT_NEAR(maxX, c.maxX, 1e-6);
    EXPECT_NEAR(maxY, c.maxY, 1e-6);
    // Counter-clockwise: a positive area.
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < outline.corners.size() && c.corners >= 3; ++i) {
        const auto& a = outline.corners[i];
        const auto& b = outline.corners[(i + 1) % outline.corners.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if (c.corners >= 3) {
        EXPECT_GT(twiceArea, 0.0);
    }
}

const std::string kClassic = "base/wall 0 0 0 1 1";
const std::string kValve = "base/wall [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 0.5 0.5";
// The slope x + z = 64 rising towards -x, in place of the +x face and with
// the top left out: a wedge whose foot is the box's.
const std::string kSlope = "( 64 64 0 ) ( 64 0 0 ) ( 0 0 64 )";

std::string BrushDef3Box(double shiftX) {
    const std::string low = std::to_string(static_cast<int>(shiftX));
    const std::string high = std::to_string(static_cast<int>(shiftX) + 64);
    const std::string texture =
        " ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/base/wall\" 0 0 0\n";
    return "{\nbrushDef3\n{\n( 1 0 0 -" + high + " )" + texture + "( -1 0 0 " + low + " )" +
           texture + "( 0 1 0 -64 )" + texture + "( 0 -1 0 0 )" + texture + "( 0 0 1 -64 )" +
           texture + "( 0 0 -1 0 )" + texture + "}\n}";
}

std::string Text(double number) {
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// A brushDef3 prism of `sides` sides about a circle of radius 10,000, its
// top plane given `tops` times: sides + tops + 1 planes.
std::string BrushDef3Prism(int sides, int tops) {
    const std::string texture = " ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"t\" 0 0 0\n";
    std::string text = "{\nbrushDef3\n{\n( 0 0 -1 0 )" + texture;
    for (int i = 0; i < tops; ++i) text += "( 0 0 1 -64 )" + texture;
    for (int i = 0; i < sides; ++i) {
        const double angle = 2 * 3.14159265358979323846 * i / sides;
        text +=
            "( " + Text(std::cos(angle)) + " " + Text(std::sin(angle)) + " 0 -10000 )" + texture;
    }
    return text + "}\n}";
}

std::string BrushDefBox() {
    std::string text = "{\nbrushDef\n{\n";
    for (const char* face : kBoxFaces)
        text += std::string(face) + " ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) base/wall 0 0 0\n";
    return text + "}\n}";
}

INSTANTIATE_TEST_SUITE_P(
    Brushes, BlockOutlines,
    testing::Values(
        OutlineCase{"box", Box(kClassic), false, OutlineFault::kNone, 4, 0, 0, 64, 64},
        OutlineCase{"box on one line", "{ " + Box(kClassic).substr(2), false, OutlineFault::kNone,
                    4, 0, 0, 64, 64},
        OutlineCase{"wedge", Box(kClassic, 4, 0, kSlope), false, OutlineFault::kNone, 4, 0, 0, 64,
                    64},
        OutlineCase{"Valve-220 box", Box(kValve), false, OutlineFault::kNone, 4, 0, 0, 64, 64},
        OutlineCase{"brushDef box", BrushDefBox(), false, OutlineFault::kNone, 4, 0, 0, 64, 64},
        OutlineCase{"brushDef3 box", BrushDef3Box(100), false, OutlineFault::kNone, 4, 100, 0, 164,
                    64},
        // A box turned 45 degrees about z: its eight corners project to a
        // diamond's four.
        OutlineCase{
            "diamond",
            "{\n( 0 64 64 ) ( 0 64 0 ) ( 64 0 0 ) t\n( -64 0 64 ) ( -64 0 0 ) ( 0 64 0 ) t\n"
            "( 0 -64 64 ) ( 0 -64 0 ) ( -64 0 0 ) t\n( 64 0 64 ) ( 64 0 0 ) ( 0 -64 0 ) t\n"
            "( 64 0 64 ) ( 0 0 64 ) ( 0 64 64 ) t\n( 0 64 0 ) ( 0 0 0 ) ( 64 0 0 ) t\n}",
            false, OutlineFault::kNone, 4, -64, -64, 64, 64},
        OutlineCase{"parallel sides, no cap", Box(kClassic, 4, 5, kBoxFaces[0]), false,
                    OutlineFault::kOpen},
        // As many planes as an editor writes, and one more.
        OutlineCase{"1,024 planes", BrushDef3Prism(1020, 3), false, OutlineFault::kNone, 1020,
                    -10000, -10000, 10000, 10000},
        OutlineCase{"1,025 planes", BrushDef3Prism(1020, 4), false, OutlineFault::kTooManyPlanes},
        OutlineCase{"too few planes",
                    "{\n" + std::string(kBoxFaces[0]) + " t\n" + kBoxFaces[1] + " t\n" +
                        kBoxFaces[2] + " t\n}",
                    false, OutlineFault::kTooFewPlanes},
        // The -x face moved to x = 128, beyond the +x face at 64.
        OutlineCase{"empty solid", Box(kClassic, -1, 1, "( 128 0 64 ) ( 128 0 0 ) ( 128 64 0 )"),
                    false, OutlineFault::kEmpty},
        // The top brought down onto the bottom: no thickness.
        OutlineCase{"flat solid", Box(kClassic, -1, 4, "( 64 0 0 ) ( 0 0 0 ) ( 0 64 0 )"), false,
                    OutlineFault::kEmpty},
        OutlineCase{"points in a line", Box(kClassic, -1, 2, "( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 )"),
                    false, OutlineFault::kBadPlane},
        OutlineCase{"a word for a number", Box(kClassic, -1, 3, "( 64 0 0 ) ( 0 x 0 ) ( 0 0 64 )"),
                    false, OutlineFault::kUnreadable},
        OutlineCase{"a point missing", Box(kClassic, -1, 3, "( 64 0 0 ) ( 0 0 64 )"), false,
                    OutlineFault::kUnreadable},
        OutlineCase{"brushDef3 of points", "{ brushDef3 { ( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) t } }",
                    false, OutlineFault::kUnreadable},
        // Texture names that open with a brace, and ';' comments, as the
        // first generation's editors write them.
        OutlineCase{"brace texture names", Box("{trigger [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1 ; fence"),
                    false, OutlineFault::kNone, 4, 0, 0, 64, 64},
        // Comments and quoted texture names with blanks or braces are passed over.
        OutlineCase{"comments and quotes", Box("\"odd } name\" 0 0 0 1 1 // a comment ( 1 2 3 )"),
                    false, OutlineFault::kNone, 4, 0, 0, 64, 64}));

// The same blocks seen from the front (x, z) and the side (y, z), their
// heights, and all of it moved by the offset an entity's origin gives.
TEST(BlockElevations, FrontSideHeightsAndOffset) {
    using vekHost::PlanPoint;
    using vekHost::Vec3;
    const std::string patch = "{\npatchDef2\n{\nbase/curve\n( 3 1 0 0 0 )\n(\n"
                              "( ( 0 0 0 0 0 ) ( 32 16 64 0.5 0 ) ( 64 0 0 1 0 ) )\n)\n}\n}";
    const struct {
        const char* what;
        std::string block;
        bool patch;
        Vec3 offset;
        double zMin, zMax;
        std::vector<PlanPoint> front, side;  // counter-clockwise from the lowest-left corner
        double minX;
    } cases[] = {
        {"box",
         Box(kClassic),
         false,
         {0, 0, 0},
         0,
         64,
         {{0, 0}, {64, 0}, {64, 64}, {0, 64}},
         {{0, 0}, {64, 0}, {64, 64}, {0, 64}},
         0},
        {"wedge: a triangle from the front",
         Box(kClassic, 4, 0, kSlope),
         false,
         {0, 0, 0},
         0,
         64,
         {{0, 0}, {64, 0}, {0, 64}},
         {{0, 0}, {64, 0}, {64, 64}, {0, 64}},
         0},
        {"brushDef3 box moved",
         BrushDef3Box(0),
         false,
         {10, 20, 30},
         30,
         94,
         {{10, 30}, {74, 30}, {74, 94}, {10, 94}},
         {{20, 30}, {84, 30}, {84, 94}, {20, 94}},
         10},
        {"classic box moved",
         Box(kClassic),
         false,
         {-64, 0, 0},
         0,
         64,
         {{-64, 0}, {0, 0}, {0, 64}, {-64, 64}},
         {{0, 0}, {64, 0}, {64, 64}, {0, 64}},
         -64},
        {"patch moved",
         patch,
         true,
         {0, 0, 8},
         8,
         72,
         {{0, 8}, {64, 8}, {32, 72}},
         {{0, 8}, {16, 72}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BlockOutline outline = OutlineOfBlock(c.block, c.patch, c.offset);
        ASSERT_EQ(outline.fault, OutlineFault::kNone);
        EXPECT_DOUBLE_EQ(outline.zMin, c.zMin);
        EXPECT_DOUBLE_EQ(outline.zMax, c.zMax);
        const auto same = [](const std::vector<PlanPoint>& got,
                             const std::vector<PlanPoint>& want) {
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << i;
                EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << i;
            }
        };
        same(outline.front, c.front);
        same(outline.side, c.side);
        double minX = 1e30;
        for (const PlanPoint& corner : outline.corners) minX = std::min(minX, corner.x);
        EXPECT_NEAR(minX, c.minX, 1e-6);
        // A brush keeps its planes for its cut at a height; a patch has none.
        EXPECT_EQ(outline.planes.size(), c.patch ? 0u : 6u - (c.front.size() == 3 ? 1u : 0u));
    }
}

// A brush lets light through when every face's texture does: its texture
// is read in each brush form, after the points and after a texture matrix.
TEST(BlockOutlineTextures, LightPassesOnlyWhenEveryFaceLetsItThrough) {
    std::string brushDef = "{\nbrushDef\n{\n";
    for (const char* face : kBoxFaces)
        brushDef +=
            std::string(face) + " ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) common/hint 0 0 0\n";
    brushDef += "}\n}";
    std::string brushDef3 = BrushDef3Box(0);
    for (std::size_t at; (at = brushDef3.find("textures/base/wall")) != std::string::npos;)
        brushDef3.replace(at, 18, "textures/common/clip");
    const struct {
        const char* what;
        std::string block;
        bool passes;
    } cases[] = {
        {"classic clip", Box("common/clip 0 0 0 1 1"), true},
        {"Valve-220 liquid", Box("*water1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1"), true},
        {"brushDef hint after its matrix", brushDef, true},
        {"brushDef3 clip, quoted", brushDef3, true},
        {"one face a wall",
         Box("common/clip 0 0 0 1 1", -1, 2, std::string(kBoxFaces[2]) + " base/wall"), false},
        {"walls", Box(kClassic), false},
        {"faces without textures", Box(""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BlockOutline outline = OutlineOfBlock(c.block, false);
        ASSERT_EQ(outline.fault, OutlineFault::kNone);
        EXPECT_EQ(outline.letsLightThrough, c.passes);
    }
}

// One outline filled block after block, as the plan fills it, holds each
// block's own result and nothing of the one before; a coordinate written
// "+64", "0064" or "-0" is the number it reads as.
TEST(BlockOutline, OneOutlineReusedHoldsEachBlockAlone) {
    const std::string patch =
        "{ patchDef2 { t ( 3 1 0 0 0 ) ( ( ( 0 0 0 0 0 ) ( 16 0 32 0 0 ) ( 32 8 0 0 0 ) ) ) } }";
    const struct {
        std::string block;
        bool patch;
    } blocks[] = {
        {Box("tex"), false},
        {Box("tex", -1, 0, "( +64 0064 -0 ) ( 64 0 -0 ) ( 64.0 0 64 )"), false},
        {Box("tex", 5), false},  // too few planes
        {patch, true},
        {"{ ( 1 2 3 }", false},  // unreadable
        {Box("common/clip"), false},
    };
    BlockOutline reused;
    reused.corners.assign(9, vekHost::PlanPoint{7, 7});  // what an earlier block left
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.block);
        OutlineOfBlock(b.block, b.patch, vekHost::Vec3{0, 0, 0}, &reused);
        const BlockOutline fresh = OutlineOfBlock(b.block, b.patch);
        const auto same = [](const std::vector<vekHost::PlanPoint>& x,
                             const std::vector<vekHost::PlanPoint>& y) {
            return x.size() == y.size() &&
                   std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
                       return p.x == q.x && p.y == q.y;
                   });
        };
        EXPECT_EQ(reused.fault, fresh.fault);
        EXPECT_TRUE(same(reused.corners, fresh.corners));
        EXPECT_TRUE(same(reused.front, fresh.front));
        EXPECT_TRUE(same(reused.side, fresh.side));
        EXPECT_EQ(reused.zMin, fresh.zMin);
        EXPECT_EQ(reused.zMax, fresh.zMax);
        EXPECT_EQ(reused.planes.size(), fresh.planes.size());
        EXPECT_EQ(reused.letsLightThrough, fresh.letsLightThrough);
    }
    const BlockOutline signs = OutlineOfBlock(blocks[1].block, false);
    const BlockOutline plain = OutlineOfBlock(blocks[0].block, false);
    ASSERT_EQ(signs.fault, OutlineFault::kNone);
    EXPECT_EQ(signs.corners.size(), plain.corners.size());
    EXPECT_EQ(signs.zMax, plain.zMax);
}

INSTANTIATE_TEST_SUITE_P(
    Patches, BlockOutlines,
    testing::Values(
        OutlineCase{"patchDef2 over a square",
                    "{\npatchDef2\n{\nbase/curve\n( 3 3 0 0 0 )\n(\n"
                    "( ( 0 0 0 0 0 ) ( 32 0 16 0.5 0 ) ( 64 0 0 1 0 ) )\n"
                    "( ( 0 32 0 0 0.5 ) ( 32 32 64 0.5 0.5 ) ( 64 32 0 1 0.5 ) )\n"
                    "( ( 0 64 0 0 1 ) ( 32 64 16 0.5 1 ) ( 64 64 0 1 1 ) )\n)\n}\n}",
                    true, OutlineFault::kNone, 4, 0, 0, 64, 64},
        OutlineCase{"patchDef3 upright: a line",
                    "{ patchDef3 { base/curve ( 3 1 4 4 0 0 0 ) ( ( ( 0 8 0 0 0 ) ( 32 8 64 0 0 ) "
                    "( 64 8 0 0 0 ) ) ) } }",
                    true, OutlineFault::kNone, 2, 0, 8, 64, 8},
        OutlineCase{"patch on one spot",
                    "{ patchDef2 { t ( 1 2 0 0 0 ) ( ( ( 5 5 0 0 0 ) ( 5 5 64 0 0 ) ) ) } }", true,
                    OutlineFault::kNoOutline},
        OutlineCase{"patch without points", "{ patchDef2 { t ( 3 3 0 0 0 ) } }", true,
                    OutlineFault::kUnreadable}));

}  // namespace
