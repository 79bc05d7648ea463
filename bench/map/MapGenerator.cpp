/*
 * Builds the map text in memory and hands it to the stream in blocks of about a megabyte. WriteMap
 * takes every random choice from one generator with a fixed seed, so the order of the draws is
 * part of the output: adding, dropping or moving one changes the entities after it. MapWriter
 * holds the pending text, and Origin borrows its end as scratch space. Write failures surface only
 * through EndEntity and Flush, so their results must be checked.
 */
#include "MapGenerator.h"

#include <charconv>
#include <string>

namespace vekBench {

namespace {

// xorshift64*: the same sequence everywhere, unlike the standard
// distributions, whose results differ between libraries.
class Random {
public:
    // A state of zero would stay zero through every shift and xor; setting the low bit rules that
    // out.
    explicit Random(uint64_t seed) : state_(seed | 1u) {}
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // 0 to bound - 1.
    int64_t Below(int64_t bound) {
        // The low 16 bits, the weaker end of this generator, are dropped before the remainder is
        // taken. bound must be above zero.
        return static_cast<int64_t>((Next() >> 16) % static_cast<uint64_t>(bound));
    }

private:
    uint64_t state_;
};

class MapWriter {
public:
    // The extra 4096 bytes take the entity that carries the text past kFlushAt, so the buffer need
    // not grow for it.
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
        int64_t fraction = eighths % 8;
        if (fraction == 0) return;
        // Division drops the sign when the whole part is zero: -1 eighth prints "0", and the minus
        // goes in before that digit to give "-0.125". For -12 the whole part already prints as
        // "-1", and ".5" follows.
        if (eighths < 0 && eighths / 8 == 0) text_.insert(text_.size() - 1, "-");
        if (fraction < 0) fraction = -fraction;
        static const char* const kFractions[] = {"",   ".125", ".25", ".375",
                                                 ".5", ".625", ".75", ".875"};
        text_ += kFractions[fraction];
    }
    void Pair(const char* key, const std::string& value) {
        text_ += '"';
        text_ += key;
        text_ += "\" \"";
        text_ += value;
        text_ += "\"\n";
    }
    // Writes only once a megabyte is pending, so true does not mean the entity has reached the
    // stream; the last Flush sees to that.
    bool EndEntity() {
        text_ += "}\n";
        return text_.size() < kFlushAt || Flush();
    }
    // The text is cleared even when the write fails, so a failed block cannot be tried again. With
    // nothing pending it succeeds.
    bool Flush() {
        const bool ok = std::fwrite(text_.data(), 1, text_.size(), out_) == text_.size();
        text_.clear();
        return ok;
    }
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
        // In eighths, a half size of 8 to 127 whole units, so each face keeps the fraction of the
        // centre's coordinate.
        const int64_t half = (8 + random.Below(120)) * 8;
        low[i] = centre[i] - half;
        high[i] = centre[i] + half;
    }
    const char* texture = kTextures[random.Below(4)];
    out << "{\n";
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const int64_t at = face % 2 == 0 ? low[axis] : high[axis];
        for (int point = 0; point < 3; ++point) {
            // The points start at the low corner moved onto the face, then step to the high side
            // of the next axis, then of the one after. Face 3 has axis 1 at high y: (low x, high
            // y, low z), (low x, high y, high z), (high x, high y, high z).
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

// Formats the three numbers at the end of the pending text, copies them out and cuts them off
// again, so the map text is left as it was. centre receives the same position in eighths for
// WriteBrush.
std::string Origin(MapWriter& out, Random& random, int64_t centre[3]) {
    std::string& text = out.text();
    const std::size_t start = text.size();
    for (int i = 0; i < 3; ++i) {
        // Mostly whole units, now and then on a half or an eighth.
        int64_t eighths = (random.Below(16384) - 8192) * 8;
        // One in eight moves up by half a unit and one in eight down by an eighth: 64 units are
        // 512, and 511 prints as "63.875".
        const int64_t kind = random.Below(8);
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

}  // namespace

bool WriteMap(std::FILE* out, uint64_t entities) {
    MapWriter map(out);
    Random random(0x5EED0F0A11ull);
    // No entities gives an empty map, without even the worldspawn, and counts as success.
    if (entities == 0) return map.Flush();

    map << "// entity 0\n{\n";
    map.Pair("classname", "worldspawn");
    map.Pair("message",
             "generated world of " + Number(static_cast<int64_t>(entities)) + " entities");
    for (int i = 0; i < 8; ++i) {
        // Centres are in eighths: x runs from -16384 to 12288 units in steps of 4096, far wider
        // than the largest box, so the brushes never touch.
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
        if (index % 16 == 15) {
            map.Pair("classname", "info_null");
            map.Pair("origin", Origin(map, random, centre));
            map.Pair("targetname", "spot_" + Number(number));
            if (!map.EndEntity()) return false;
            continue;
        }
        map.Pair("classname", kLightClassName);
        map.Pair("origin", Origin(map, random, centre));
        // A draw of 6 or 7 leaves the key out, so about a quarter of the lights have no axis.
        const int64_t axis = random.Below(8);
        if (axis < 6) map.Pair("axis", kAxes[axis]);
        if (random.Below(3) == 0) map.Pair("targetname", "lamp_" + Number(number));
        const bool brush = random.Below(4) == 0;
        // Numbers are used up only by lights with a brush, so "*1", "*2" and so on follow in file
        // order without gaps.
        if (brush) map.Pair("model", "*" + Number(nextModel++));
        if (brush) WriteBrush(map, random, centre);
        if (!map.EndEntity()) return false;
    }
    return map.Flush();
}

}  // namespace vekBench
