/*
 * Three map writers, for a level of rooms, an arena and a plain list of entities, put map text
 * into a MapWriter, which gathers it in memory and hands it to the stream in large chunks. Each
 * starts its Random from a fixed seed and draws in a fixed order, so the same arguments give the
 * same bytes, and an added or moved draw changes what is drawn after it. The worldspawn entity
 * with its brushes comes first, the other entities follow, and a last Flush writes what is left. A
 * false result means that a write fell short; the stream stays open for the caller to close.
 */
#include "MapGenerator.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

namespace vekBench {

namespace {

// xorshift64*: the same sequence everywhere, unlike the standard
// distributions, whose results differ between libraries.
class Random {
public:
    // A state of zero would stay zero through every shift and xor, so the lowest bit is forced on.
    // Seeds 6 and 7 therefore start the same sequence.
    explicit Random(uint64_t seed) : state_(seed | 1u) {}
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // 0 to bound - 1.
    int64_t Below(int64_t bound) {
        // The low 16 bits are dropped before the remainder is taken, and the 48 that stay cannot
        // turn negative in the cast. The bound must be above zero, since it is the divisor.
        return static_cast<int64_t>((Next() >> 16) % static_cast<uint64_t>(bound));
    }

private:
    uint64_t state_;
};

// Text only reaches the stream through Flush, and there is no destructor to call it, so a writer
// that returns without a last Flush loses its tail. The stream is borrowed and never closed here.
class MapWriter {
public:
    explicit MapWriter(std::FILE* out) : out_(out) { text_.reserve(kFlushAt + 4096); }

    MapWriter& operator<<(const char* text) {
        text_ += text;
        return *this;
    }
    MapWriter& operator<<(int64_t number) {
        char digits[24];
        text_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
        return *this;
    }
    // A coordinate in eighths of a unit, written as editors write them:
    // whole numbers bare, others with the decimals they need.
    void Coordinate(int64_t eighths) {
        *this << eighths / 8;
        // Division and remainder both round toward zero, so -9 gives -1 and -1, written as -1 and
        // then .125.
        int64_t fraction = eighths % 8;
        if (fraction == 0) return;
        // Between -1 and 0 the whole part prints as a bare 0 and loses its sign. For -4 the text
        // ends in "0", the minus goes in before that one digit, and .5 follows: -0.5.
        if (eighths < 0 && eighths / 8 == 0) text_.insert(text_.size() - 1, "-");
        if (fraction < 0) fraction = -fraction;
        static const char* const kFractions[] = {"",   ".125", ".25", ".375",
                                                 ".5", ".625", ".75", ".875"};
        text_ += kFractions[fraction];
    }
    // Key and value go in unescaped, so neither may hold a double quote.
    void Pair(const char* key, const std::string& value) {
        text_ += '"';
        text_ += key;
        text_ += "\" \"";
        text_ += value;
        text_ += "\"\n";
    }
    // The size is tested only here, between entities, so the buffer grows past kFlushAt for an
    // entity with many brushes. Below the limit it returns true without writing anything; a false
    // must stop the caller, because the text of the failed write is gone.
    bool EndEntity() {
        text_ += "}\n";
        return text_.size() < kFlushAt || Flush();
    }
    bool Flush() {
        // A full count means only that stdio took the bytes. An error on the way to the disk can
        // still appear first when the caller flushes or closes the stream.
        const bool ok = std::fwrite(text_.data(), 1, text_.size(), out_) == text_.size();
        text_.clear();
        return ok;
    }
    // Open to change so that Origin can use the buffer's tail as scratch space.
    std::string& text() { return text_; }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;
    std::FILE* out_;
    std::string text_;
};

std::string Number(int64_t number) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// An axis-aligned box as six planes, three points each, then the texture
// and its offsets, rotation and scales.
void WriteBrush(MapWriter& out, Random& random, const int64_t centre[3]) {
    static const char* const kTextures[] = {"textures/base/light_panel", "textures/base/floor_a",
                                            "textures/metal/grate_02", "textures/base/wall_trim"};
    int64_t low[3];
    int64_t high[3];
    for (int i = 0; i < 3; ++i) {
        // Centre, half and corners are all in eighths of a unit, unlike WriteBox's whole units.
        // The half extent is 8 to 127 units, so no side has zero length.
        const int64_t half = (8 + random.Below(120)) * 8;
        low[i] = centre[i] - half;
        high[i] = centre[i] + half;
    }
    const char* texture = kTextures[random.Below(4)];
    out << "{\n";
    for (int face = 0; face < 6; ++face) {
        // Faces 0 and 1 are the low and high x sides, 2 and 3 those of y, 4 and 5 those of z.
        const int axis = face / 2;
        const int64_t at = face % 2 == 0 ? low[axis] : high[axis];
        // Clockwise seen from outside: a high face lists its points the
        // other way round.
        for (int listed = 0; listed < 3; ++listed) {
            const int point = face % 2 == 0 ? listed : 2 - listed;
            // The points walk round the face: the low corner, one step along the next axis, then a
            // step along the third as well. On the low x face these are (low, low, low), (low,
            // high, low) and (low, high, high).
            int64_t p[3] = {low[0], low[1], low[2]};
            p[axis] = at;
            if (point >= 1) p[(axis + 1) % 3] = high[(axis + 1) % 3];
            if (point == 2) p[(axis + 2) % 3] = high[(axis + 2) % 3];
            out << "( ";
            for (int i = 0; i < 3; ++i) {
                out.Coordinate(p[i]);
                out << " ";
            }
            out << ") ";
        }
        out << texture << " 0 0 0 0.5 0.5 0 0 0\n";
    }
    out << "}\n";
}

// Formats a random point through Coordinate at the end of the writer's buffer, copies it out and
// cuts the buffer back, so nothing stays written. It can stand as an argument to Pair because it
// finishes before Pair appends its own text. The same point goes to centre in eighths, ready for
// WriteBrush.
std::string Origin(MapWriter& out, Random& random, int64_t centre[3]) {
    std::string& text = out.text();
    const std::size_t start = text.size();
    for (int i = 0; i < 3; ++i) {
        // Mostly whole units, now and then on a half or an eighth.
        int64_t eighths = (random.Below(16384) - 8192) * 8;
        const int64_t kind = random.Below(8);
        // Each axis draws on its own: one time in eight it moves up by a half, one in eight down
        // by an eighth. A 64 is 512 eighths, and 511 prints as 63.875.
        if (kind == 0) eighths += 4;
        if (kind == 1) eighths -= 1;
        centre[i] = eighths;
        if (i != 0) text += ' ';
        out.Coordinate(eighths);
    }
    std::string origin = text.substr(start);
    text.resize(start);
    return origin;
}

// An axis-aligned box from low to high, whole units, as six planes of
// three points clockwise seen from outside; now and then in the Valve-220
// form with its texture axes in brackets.
void WriteBox(MapWriter& out, const int64_t low[3], const int64_t high[3], const char* texture,
              bool valve) {
    out << "{\n";
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const bool highSide = face % 2 == 1;
        int64_t corner[3] = {low[0], low[1], low[2]};
        if (highSide) corner[axis] = high[axis];
        // (p0 - p1) x (p2 - p1) points out: p1 the corner, p0 and p2 along
        // the two other axes, in the order that makes the normal's sign.
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        // For the high x face u is y and v is z, and y cross z points to +x, outward. The low face
        // needs -x, so the two trade places.
        if (!highSide) std::swap(u, v);
        int64_t points[3][3];
        for (int i = 0; i < 3; ++i) {
            points[0][i] = points[1][i] = points[2][i] = corner[i];
        }
        // Three points only have to fix the plane, so a step of 64 will do even where the face is
        // narrower, as on a wall 16 thick.
        points[0][u] += 64;
        points[2][v] += 64;
        for (const auto& point : points) {
            out << "( " << point[0] << " " << point[1] << " " << point[2] << " ) ";
        }
        out << texture;
        // Both forms follow the same three points, so the choice never alters the box's shape.
        if (valve)
            out << " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
        else
            out << " 0 0 0 1 1\n";
    }
    out << "}\n";
}

// A patch of 3 by 3 control points arching over a doorway from (x0, y0)
// to (x1, y1) between the heights low and high.
void WriteArch(MapWriter& out, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t low,
               int64_t high) {
    out << "{\npatchDef2\n{\ntextures/base/arch\n( 3 3 0 0 0 )\n(\n";
    // Rows share their x and y and differ by 8 in height, which makes an upright band. With low
    // 160 and high 224 the first row's heights are 160, 224, 160 and the last's 176, 240, 176.
    for (int row = 0; row < 3; ++row) {
        out << "( ";
        for (int column = 0; column < 3; ++column) {
            const int64_t x = x0 + (x1 - x0) * column / 2;
            const int64_t y = y0 + (y1 - y0) * column / 2;
            const int64_t z = column == 1 ? high : low;
            out << "( " << x << " " << y << " " << (z + row * 8) << " " << column << " " << row
                << " ) ";
        }
        out << ")\n";
    }
    // Closes the rows, then patchDef2, then the brush around it.
    out << ")\n}\n}\n";
}

}  // namespace

bool WriteLevelMap(std::FILE* out, int64_t columns, int64_t rows) {
    MapWriter map(out);
    Random random(0x1E7E1ull);
    constexpr int64_t kRoom = 512, kWall = 16, kHeight = 256, kDoor = 128;
    map << "// a generated level of " << columns << " by " << rows << " rooms\n{\n";
    map.Pair("classname", "worldspawn");
    map.Pair("message", "generated level");
    // Every inner doorway is noted here while the walls are written, since arches belong to
    // worldspawn but doors are entities of their own and must wait until it is closed. A level of
    // 10 by 8 has 9 * 8 + 10 * 7 = 142 of them.
    std::vector<std::array<int64_t, 6>> doors;  // low x y z, high x y z
    for (int64_t i = 0; i < columns; ++i) {
        for (int64_t j = 0; j < rows; ++j) {
            const int64_t x0 = i * kRoom, y0 = j * kRoom;
            const int64_t floorLow[3] = {x0, y0, -16}, floorHigh[3] = {x0 + kRoom, y0 + kRoom, 0};
            WriteBox(map, floorLow, floorHigh, "textures/base/floor_a", random.Below(3) == 0);
            const int64_t ceilingLow[3] = {x0, y0, kHeight};
            const int64_t ceilingHigh[3] = {x0 + kRoom, y0 + kRoom, kHeight + 16};
            WriteBox(map, ceilingLow, ceilingHigh, "textures/base/ceiling", false);
            // The room's west and south walls, with a doorway in the middle
            // of each inner one; the level's east and north walls after.
            for (int side = 0; side < 2; ++side) {
                // A west wall runs along y and a south wall along x, so the index picks below swap
                // the two axes. A room writes just these two sides, so a wall shared by neighbours
                // is written once.
                const bool west = side == 0;
                const bool outer = west ? i == 0 : j == 0;
                const int64_t along = west ? y0 : x0;
                const int64_t across = west ? x0 : y0;
                const int64_t gapLow = along + (kRoom - kDoor) / 2, gapHigh = gapLow + kDoor;
                // An outer wall is one piece of the full 512 and its second entry goes unused. An
                // inner one leaves the gap from 192 to 320 open.
                const int64_t pieces[2][2] = {{along, outer ? along + kRoom : gapLow},
                                              {gapHigh, along + kRoom}};
                for (int piece = 0; piece < (outer ? 1 : 2); ++piece) {
                    int64_t low[3], high[3];
                    low[west ? 1 : 0] = pieces[piece][0];
                    high[west ? 1 : 0] = pieces[piece][1];
                    low[west ? 0 : 1] = across - kWall / 2;
                    high[west ? 0 : 1] = across + kWall / 2;
                    low[2] = 0;
                    high[2] = kHeight;
                    WriteBox(map, low, high, "textures/base/wall_trim", random.Below(4) == 0);
                }
                if (!outer) {
                    std::array<int64_t, 6> door{};
                    door[west ? 1 : 0] = gapLow;
                    door[west ? 4 : 3] = gapHigh;
                    // The door is 8 thick inside a wall of 16, and 160 high, where the arches
                    // begin.
                    door[west ? 0 : 1] = across - kWall / 4;
                    door[west ? 3 : 4] = across + kWall / 4;
                    door[2] = 0;
                    door[5] = 160;
                    doors.push_back(door);
                }
            }
        }
    }
    for (int64_t i = 0; i < columns; ++i) {
        const int64_t low[3] = {i * kRoom, rows * kRoom - kWall / 2, 0};
        const int64_t high[3] = {(i + 1) * kRoom, rows * kRoom + kWall / 2, kHeight};
        WriteBox(map, low, high, "textures/base/wall_trim", false);
    }
    for (int64_t j = 0; j < rows; ++j) {
        const int64_t low[3] = {columns * kRoom - kWall / 2, j * kRoom, 0};
        const int64_t high[3] = {columns * kRoom + kWall / 2, (j + 1) * kRoom, kHeight};
        WriteBox(map, low, high, "textures/base/wall_trim", false);
    }
    // An arch over every fifth doorway.
    for (std::size_t d = 0; d < doors.size(); d += 5) {
        const auto& door = doors[d];
        // A doorway is 128 along its wall and 8 across it, so the longer side tells which way the
        // wall runs. The arch then stands on the wall's middle plane.
        const bool alongY = door[4] - door[1] > door[3] - door[0];
        const int64_t midX = (door[0] + door[3]) / 2, midY = (door[1] + door[4]) / 2;
        if (alongY)
            WriteArch(map, midX, door[1], midX, door[4], 160, 224);
        else
            WriteArch(map, door[0], midY, door[3], midY, 160, 224);
    }
    // Ends worldspawn, so the whole level's brushes have been held in memory up to here.
    if (!map.EndEntity()) return false;

    // A door in every third doorway: a brush entity with no origin.
    int64_t entity = 1;
    for (std::size_t d = 0; d < doors.size(); d += 3) {
        map << "// entity " << entity++ << "\n{\n";
        map.Pair("classname", "func_door");
        const int64_t low[3] = {doors[d][0], doors[d][1], doors[d][2]};
        const int64_t high[3] = {doors[d][3], doors[d][4], doors[d][5]};
        WriteBox(map, low, high, "textures/base/door", false);
        if (!map.EndEntity()) return false;
    }
    // Lights in every room, up under the ceiling, now and then a plain
    // light of another class.
    static const char* const kAxes[] = {"x", "y", "z", "-z", "X", "Y"};
    for (int64_t i = 0; i < columns; ++i) {
        for (int64_t j = 0; j < rows; ++j) {
            // One to four lamps, 2.5 on average, and five in six are of the light class: 90 rooms
            // give about 190 such lights.
            const int64_t lamps = 1 + random.Below(4);
            for (int64_t lamp = 0; lamp < lamps; ++lamp) {
                map << "// entity " << entity++ << "\n{\n";
                const bool other = random.Below(6) == 0;
                map.Pair("classname", other ? "light" : kLightClassName);
                // The offset is 48 to 463 within a room of 512, clear of the walls, which reach 8
                // into it. Heights of 128 to 223 stay below the ceiling at 256.
                const int64_t x = i * kRoom + 48 + random.Below(kRoom - 96);
                const int64_t y = j * kRoom + 48 + random.Below(kRoom - 96);
                const int64_t z = 128 + random.Below(96);
                map.Pair("origin", Number(x) + " " + Number(y) + " " + Number(z));
                if (!other) map.Pair("axis", kAxes[random.Below(6)]);
                if (!map.EndEntity()) return false;
            }
        }
    }
    return map.Flush();
}

// The hall has one fixed size whatever the number of lights, and all its brushes are drawn before
// the first light. Two arenas therefore share their geometry, and the lights of the smaller are
// the first lights of the larger.
bool WriteArenaMap(std::FILE* out, int64_t lights) {
    MapWriter map(out);
    Random random(0xA2E4Aull);
    constexpr int64_t kSide = 8192, kHeight = 512, kWall = 32, kPillarStep = 512;
    map << "// a generated arena of " << lights << " lights\n{\n";
    map.Pair("classname", "worldspawn");
    map.Pair("message", "generated arena");
    const int64_t floorLow[3] = {0, 0, -32}, floorHigh[3] = {kSide, kSide, 0};
    WriteBox(map, floorLow, floorHigh, "textures/base/floor_a", false);
    const int64_t roofLow[3] = {0, 0, kHeight}, roofHigh[3] = {kSide, kSide, kHeight + 32};
    WriteBox(map, roofLow, roofHigh, "textures/base/ceiling", false);
    for (int side = 0; side < 4; ++side) {
        const bool alongX = side < 2;
        // The walls stand just outside the floor's square, at -32 to 0 and at 8192 to 8224.
        const int64_t across = side % 2 == 0 ? -kWall : kSide;
        int64_t low[3] = {0, 0, 0}, high[3] = {kSide, kSide, kHeight};
        low[alongX ? 1 : 0] = across;
        high[alongX ? 1 : 0] = across + kWall;
        WriteBox(map, low, high, "textures/base/wall_trim", false);
    }
    // Pillars on a grid, full height.
    for (int64_t x = kPillarStep; x < kSide; x += kPillarStep) {
        // Both loops run from 512 to 7680, which gives 15 by 15 pillars, each 64 wide.
        for (int64_t y = kPillarStep; y < kSide; y += kPillarStep) {
            const int64_t low[3] = {x - 32, y - 32, 0}, high[3] = {x + 32, y + 32, kHeight};
            WriteBox(map, low, high, "textures/base/pillar", random.Below(3) == 0);
        }
    }
    // Cover: low and tall walls in both directions.
    for (int wall = 0; wall < 400; ++wall) {
        const bool alongX = random.Below(2) == 0;
        const int64_t length = 128 + random.Below(384);
        // The length is taken off both axes, though the wall uses it on one, so its far end stays
        // at 8127 or less either way.
        const int64_t x = 64 + random.Below(kSide - 128 - length);
        const int64_t y = 64 + random.Below(kSide - 128 - length);
        const int64_t low[3] = {x, y, 0};
        const int64_t high[3] = {x + (alongX ? length : 16), y + (alongX ? 16 : length),
                                 random.Below(2) == 0 ? 96 : kHeight};
        WriteBox(map, low, high, "textures/base/wall_trim", random.Below(4) == 0);
    }
    // Platforms half way up, reached by nothing in particular.
    for (int platform = 0; platform < 120; ++platform) {
        const int64_t x = random.Below(kSide - 256), y = random.Below(kSide - 256);
        const int64_t low[3] = {x, y, 192}, high[3] = {x + 256, y + 256, 208};
        WriteBox(map, low, high, "textures/base/floor_a", false);
    }
    if (!map.EndEntity()) return false;
    // The lights, mostly in stacks of two to four at one spot, one above
    // another, as an arena's lamps stand on their platforms and under them.
    static const char* const kAxes[] = {"x", "y", "z", "-z"};
    int64_t entity = 1;
    // The count moves on in the inner loop alone. A stack has at least one light, so the outer
    // loop ends, and the inner test cuts the last stack short at the exact number.
    for (int64_t placed = 0; placed < lights;) {
        const int64_t x = 48 + random.Below(kSide - 96), y = 48 + random.Below(kSide - 96);
        const int64_t stack = 1 + random.Below(4);
        for (int64_t level = 0; level < stack && placed < lights; ++level, ++placed) {
            map << "// entity " << entity++ << "\n{\n";
            map.Pair("classname", kLightClassName);
            // Levels start at 32, 144, 256 and 368 and vary by up to 47, so lights in a stack keep
            // their order. The platforms, at 192 to 208, fall between the second level and the
            // third.
            const int64_t z = 32 + level * 112 + random.Below(48);
            map.Pair("origin", Number(x) + " " + Number(y) + " " + Number(z));
            map.Pair("axis", kAxes[random.Below(4)]);
            if (!map.EndEntity()) return false;
        }
    }
    return map.Flush();
}

bool WriteMap(std::FILE* out, uint64_t entities) {
    MapWriter map(out);
    Random random(0x5EED0F0A11ull);
    // Worldspawn counts as one of the entities: zero gives empty text, and one gives the world
    // alone.
    if (entities == 0) return map.Flush();

    map << "// entity 0\n{\n";
    map.Pair("classname", "worldspawn");
    map.Pair("message",
             "generated world of " + Number(static_cast<int64_t>(entities)) + " entities");
    for (int i = 0; i < 8; ++i) {
        // In eighths, as WriteBrush expects: the centres lie 4096 units apart from -16384 to
        // 12288, 64 below zero.
        const int64_t centre[3] = {(i - 4) * 4096 * 8, 0, -64 * 8};
        WriteBrush(map, random, centre);
    }
    if (!map.EndEntity()) return false;

    int64_t nextModel = 1;
    static const char* const kAxes[] = {"x", "y", "z", "X", "Y", "Z"};
    for (uint64_t index = 1; index < entities; ++index) {
        const auto number = static_cast<int64_t>(index);
        map << "// entity " << number << "\n{\n";
        int64_t centre[3];
        // Entities 15, 31, 47 and so on are of another class and carry no brush.
        if (index % 16 == 15) {
            map.Pair("classname", "info_null");
            map.Pair("origin", Origin(map, random, centre));
            map.Pair("targetname", "spot_" + Number(number));
            if (!map.EndEntity()) return false;
            continue;
        }
        map.Pair("classname", kLightClassName);
        // Origin fills centre as well, so this has to come before the WriteBrush below that reads
        // it.
        map.Pair("origin", Origin(map, random, centre));
        const int64_t axis = random.Below(8);
        // Draws of 6 and 7 leave the key out, so about a quarter of the lights have no axis.
        if (axis < 6) map.Pair("axis", kAxes[axis]);
        if (random.Below(3) == 0) map.Pair("targetname", "lamp_" + Number(number));
        const bool brush = random.Below(4) == 0;
        // The number rises only for a light that also writes a brush, so the models run *1, *2, *3
        // without gaps.
        if (brush) map.Pair("model", "*" + Number(nextModel++));
        if (brush) WriteBrush(map, random, centre);
        if (!map.EndEntity()) return false;
    }
    // EndEntity leaves up to a megabyte waiting, and a small map reaches the stream only here.
    return map.Flush();
}

}  // namespace vekBench
