// The page's data blocks: the tables and their columns, each column's
// encoding chosen by a first pass over its rows, then the bytes streamed
// as base64 by a second; nothing of the page is held whole. Every block
// goes through one JsonStream in its script layout: the JSON blocks as
// its values, the plain-text blocks as its verbatim pieces.
#include "vekhost/run/report/PageData.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "workers/HostWorkers.h"
#include "vekhost/run/report/HtmlReport.h"
#include "writers/ByteEscape.h"
#include "writers/JsonStream.h"
#include "writers/Utf8Text.h"

namespace vekHost {

namespace {

// A plain-text block's text, gathered into pieces of about this size
// before the stream takes them.
constexpr std::size_t kPieceBytes = 1 << 16;

// A plain-text block made a little at a time into one piece that goes to
// the stream whenever it has grown past kPieceBytes.
class TextPieces {
public:
    explicit TextPieces(JsonStream* stream) : stream_(*stream) {
        text_.reserve(kPieceBytes + 4096);
    }
    ~TextPieces() { Flush(); }
    std::string* text() { return &text_; }
    void MaybeFlush() {
        if (text_.size() >= kPieceBytes) Flush();
    }
    void Flush() {
        if (!text_.empty()) stream_.Verbatim(text_);
        text_.clear();
    }

private:
    JsonStream& stream_;
    std::string text_;
};

template <typename Number>
void AppendNumber(std::string* out, Number number) {
    char digits[64];
    out->append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// ---- the texts table ------------------------------------------------------

class Texts {
public:
    // A text seen before costs one hash of its bytes and no copy: every
    // key of every entity is looked up.
    uint32_t Of(std::string_view text) {
        const auto found = index_.find(text);
        if (found != index_.end()) return found->second;
        const uint32_t added = static_cast<uint32_t>(order_.size());
        order_.emplace_back(text);
        index_.emplace(order_.back(), added);
        return added;
    }
    void Write(JsonStream* out) const {
        out->Verbatim("<script type=\"application/json\" id=\"run-texts\">");
        out->BeginArray();
        for (const std::string& text : order_) out->Text(text);
        out->EndArray();
        out->Verbatim("</script>\n");
    }

private:
    std::deque<std::string> order_;  // never moves what it holds
    std::unordered_map<std::string_view, uint32_t> index_;
};

// ---- the keys block ---------------------------------------------------------------

// text in the keys block's escaping (see PageData.h): printable ASCII only,
// so that the page finds a record by its offset in characters.
void AppendAsciiText(std::string* out, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // The bytes that stand as they are, which most values are whole.
        std::size_t plain = at;
        while (plain < text.size()) {
            const auto next = static_cast<unsigned char>(text[plain]);
            if (next >= 0x80 || (next != '"' && NeedsScriptEscape(next))) break;
            ++plain;
        }
        out->append(text.data() + at, plain - at);
        at = plain;
        if (at == text.size()) break;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const int length = Utf8Sequence(text, at);
            if (length < 0) {
                AppendUnicodeEscape(out, 0xFFFD);
                at += static_cast<std::size_t>(-length);
                continue;
            }
            unsigned code = byte & (0x7Fu >> length);
            for (int i = 1; i < length; ++i)
                code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
            if (code >= 0x10000) {
                code -= 0x10000;
                AppendUnicodeEscape(out, 0xD800 + (code >> 10));
                AppendUnicodeEscape(out, 0xDC00 + (code & 0x3FF));
            } else {
                AppendUnicodeEscape(out, code);
            }
            at += static_cast<std::size_t>(length);
            continue;
        }
        ++at;
        AppendScriptAsciiByte(out, byte);
    }
}

// A text of the map as it was read: the same place in asRead, a copy of
// the parse's bytes; text itself when there is no copy.
std::string_view AsRead(const MapParseResult& map, std::string_view asRead, std::string_view text) {
    if (asRead.empty() || asRead.size() != map.bytes.size()) return text;
    const auto start = reinterpret_cast<std::uintptr_t>(map.bytes.data());
    const auto place = reinterpret_cast<std::uintptr_t>(text.data());
    if (place < start || place - start > asRead.size() ||
        text.size() > asRead.size() - (place - start))
        return text;
    return asRead.substr(place - start, text.size());
}

// The position as the page writes it back for \p: each part the
// float's shortest text, which the page's script makes too; empty where
// the two might differ (exponents, negative zero).
std::string PositionText(const D3DXVECTOR3& position) {
    std::string text;
    for (const float part : {position.x, position.y, position.z}) {
        if (!(std::fabs(part) < 1e6f) || (part == 0.0f && std::signbit(part))) return std::string();
        if (!text.empty()) text += ' ';
        AppendNumber(&text, part);
    }
    return text.find('e') == std::string::npos ? text : std::string();
}

// Writes the keys block; gives each entity's record length.
std::vector<uint32_t> WriteKeys(const RunRecord& record, const MapParseResult& map,
                                std::string_view asRead, Texts* texts, JsonStream* stream) {
    std::vector<uint32_t> lengths(record.entities.size(), 0);
    stream->Verbatim("<script type=\"text/plain\" id=\"run-keys\">");
    TextPieces pieces(stream);
    TextPieces* out = &pieces;
    for (std::size_t i = 0; i < record.entities.size(); ++i) {
        const EntityRow& row = record.entities[i];
        if (row.mapIndex >= map.entities.size()) continue;
        uint32_t line = row.line;
        const std::string position = row.hasOrigin ? PositionText(row.position) : std::string();
        // Counted a key at a time: one entity's keys may be larger than a
        // piece, and go out as they are made.
        std::size_t length = 0;
        for (const MapKey& key : map.entities[row.mapIndex].keys) {
            std::string* text = out->text();
            const std::size_t start = text->size();
            const std::string_view before = AsRead(map, asRead, key.value());
            AppendNumber(text, texts->Of(key.key()));
            *text += '\t';
            if (before == row.classname)
                *text += "\\c";
            else if (!position.empty() && before == position)
                *text += "\\p";
            else
                AppendAsciiText(text, before);
            const uint32_t skipped = key.line > line ? key.line - line - 1 : 0;
            const bool changed = before != key.value();
            if (skipped != 0 || changed) {
                *text += '\t';
                AppendNumber(text, skipped);
            }
            if (changed) {
                *text += '\t';
                AppendAsciiText(text, key.value());
            }
            *text += '\n';
            line = key.line;
            length += text->size() - start;
            out->MaybeFlush();
        }
        lengths[i] = static_cast<uint32_t>(std::min<std::size_t>(length, UINT32_MAX));
    }
    pieces.Flush();
    stream->Verbatim("</script>\n");
    return lengths;
}

// ---- columns ----------------------------------------------------------------------

// One column of a table: integers or floats, read by row.
struct Column {
    const char* name = nullptr;
    std::function<int64_t(std::size_t)> integer;  // set for an integer column
    std::function<float(std::size_t)> real;       // set for a float column
    bool delta = false;  // rows that mostly grow: their differences are stored
    // A float column that may equal another table's: that table, its
    // column, this table's column of that table's row, and whether a row
    // equals it.
    const char* likeTable = nullptr;
    const char* likeColumn = nullptr;
    const char* likeBy = nullptr;
    std::function<bool(std::size_t)> likeHolds;
};

struct Table {
    const char* name;
    std::size_t rows;
    std::vector<Column> columns;
};

enum class Encoding { kConst, kRange, kF64, kDict, kF32, kLike, kGrid };

struct Plan {
    Encoding encoding = Encoding::kConst;
    int width = 0;  // bytes of each stored row (range: 1, 2 or 4)
    int64_t base = 0;
    int64_t constInteger = 0;
    float constReal = 0.0f;
    std::vector<uint32_t> dictionary;  // float bits, in code order
    std::unordered_map<uint32_t, uint8_t> codes;
    std::size_t at = 0;         // offset of the rows in the byte block
    std::size_t valuesAt = 0;   // a dictionary's values
    int gridShift = 0;          // a grid column's rows are whole multiples of 2^-gridShift
    std::size_t gridBytes = 0;  // a grid column's varints
};

uint32_t BitsOf(float number) {
    uint32_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    return bits;
}

std::size_t Aligned(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

// The finest grid the columns' floats are taken to lie on: an editor's
// eighth of a unit and finer.
constexpr int kMostGridShift = 8;
constexpr double kMostGridSteps =
    1099511627776.0;  // 2^40: a grid value past it is stored as a float

uint64_t ZigZag(int64_t number) {
    return number >= 0 ? static_cast<uint64_t>(number) << 1
                       : (static_cast<uint64_t>(-(number + 1)) << 1) | 1;
}

std::size_t VarintBytes(uint64_t number) {
    std::size_t bytes = 1;
    while (number >= 0x80) {
        number >>= 7;
        ++bytes;
    }
    return bytes;
}

// The steps of the grid value of row from the one before it, for a grid of
// 2^-shift.
int64_t GridStep(const Column& column, std::size_t row, int shift) {
    const double scale = std::ldexp(1.0, shift);
    const auto now = static_cast<int64_t>(static_cast<double>(column.real(row)) * scale);
    const auto before =
        row == 0 ? 0 : static_cast<int64_t>(static_cast<double>(column.real(row - 1)) * scale);
    return now - before;
}

// A float column whose every row is a whole multiple of 2^-k (k at most
// kMostGridShift; no NaN, infinity or negative zero) as zigzag varints of
// the differences of the multiples, where that takes fewer bytes than the
// floats: polygon corners and positions, which follow each other closely.
bool PlanGrid(const Column& column, std::size_t rows, Plan* plan) {
    int shift = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const double value = column.real(row);
        if (!std::isfinite(value) || (value == 0.0 && std::signbit(value))) return false;
        while (shift <= kMostGridShift) {
            const double steps = std::ldexp(value, shift);
            if (std::fabs(steps) < kMostGridSteps && steps == std::floor(steps)) break;
            ++shift;
        }
        if (shift > kMostGridShift) return false;
    }
    std::size_t bytes = 0;
    for (std::size_t row = 0; row < rows; ++row)
        bytes += VarintBytes(ZigZag(GridStep(column, row, shift)));
    if (bytes >= 3 * rows) return false;
    plan->encoding = Encoding::kGrid;
    plan->gridShift = shift;
    plan->gridBytes = bytes;
    return true;
}

// The encoding of a column; where its bytes go is PlaceColumn's. Reads
// the record only, so that the columns are planned side by side.
Plan PlanColumn(const Column& column, std::size_t rows) {
    Plan plan;
    if (column.real) {
        bool like = static_cast<bool>(column.likeHolds) && rows > 0;
        bool same = true;
        const uint32_t first = rows > 0 ? BitsOf(column.real(0)) : 0;
        uint32_t before = first;
        bool dictionary = true;
        for (std::size_t row = 0; row < rows; ++row) {
            const float value = column.real(row);
            const uint32_t bits = BitsOf(value);
            if (like && !column.likeHolds(row)) like = false;
            if (bits != first) same = false;
            // Runs of one value are common (a grid's rows): looked up once.
            const bool asBefore = row > 0 && bits == before;
            before = bits;
            if (dictionary && !asBefore && plan.codes.find(bits) == plan.codes.end()) {
                if (plan.dictionary.size() == 256) {
                    dictionary = false;
                } else {
                    plan.codes.emplace(bits, static_cast<uint8_t>(plan.dictionary.size()));
                    plan.dictionary.push_back(bits);
                }
            }
            if (!like && !same && !dictionary) break;
        }
        if (rows == 0 || (same && std::isfinite(column.real(0)))) {
            plan.encoding = Encoding::kConst;
            plan.constReal = rows == 0 ? 0.0f : column.real(0);
        } else if (like) {
            plan.encoding = Encoding::kLike;
        } else if (dictionary && rows > 4 * plan.dictionary.size()) {
            plan.encoding = Encoding::kDict;
            plan.width = 1;
        } else if (!PlanGrid(column, rows, &plan)) {
            plan.encoding = Encoding::kF32;
            plan.width = 4;
        }
        if (plan.encoding != Encoding::kDict) {
            plan.dictionary.clear();
            plan.codes.clear();
        }
        return plan;
    }
    int64_t low = std::numeric_limits<int64_t>::max();
    int64_t high = std::numeric_limits<int64_t>::min();
    int64_t valueLow = low, valueHigh = high;
    int64_t previous = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const int64_t value = column.integer(row);
        const int64_t stored = column.delta ? value - previous : value;
        previous = value;
        low = std::min(low, stored);
        high = std::max(high, stored);
        valueLow = std::min(valueLow, value);
        valueHigh = std::max(valueHigh, value);
    }
    if (rows == 0 || valueLow == valueHigh) {
        plan.encoding = Encoding::kConst;
        plan.constInteger = rows == 0 ? 0 : valueLow;
        return plan;
    }
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    plan.encoding = Encoding::kRange;
    plan.base = low;
    plan.width = span <= UINT8_MAX ? 1 : span <= UINT16_MAX ? 2 : span <= UINT32_MAX ? 4 : 8;
    if (plan.width == 8) plan.encoding = Encoding::kF64;
    return plan;
}

// Where the column's bytes go in the block, after blockSize bytes; moves
// blockSize past them. A typed array starts at a multiple of its
// element's size.
void PlaceColumn(std::size_t rows, Plan* plan, std::size_t* blockSize) {
    switch (plan->encoding) {
    case Encoding::kConst:
    case Encoding::kLike: return;
    case Encoding::kDict:
        plan->valuesAt = Aligned(*blockSize);
        plan->at = plan->valuesAt + 4 * plan->dictionary.size();
        *blockSize = plan->at + rows;
        return;
    case Encoding::kGrid:
        plan->at = *blockSize;
        *blockSize = plan->at + plan->gridBytes;
        return;
    case Encoding::kF32:
    case Encoding::kRange:
    case Encoding::kF64:
        plan->at = plan->width == 8 ? (*blockSize + 7) & ~std::size_t{7} : Aligned(*blockSize);
        *blockSize = plan->at + static_cast<std::size_t>(plan->width) * rows;
        return;
    }
}

// The byte block as base64, written as it is made: the bytes gather in
// a staging list, a multiple of three long, that goes out as characters
// whenever it fills.
class Base64Out {
public:
    explicit Base64Out(JsonStream* out) : out_(*out) {
        staged_.resize(kStagedBytes);
        text_.resize(kStagedBytes / 3 * 4);
    }
    void Byte(uint8_t byte) {
        staged_[stagedCount_++] = byte;
        ++written_;
        if (stagedCount_ == kStagedBytes) Encode();
    }
    void Little(uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) Byte(static_cast<uint8_t>(value >> (8 * i)));
    }
    void PadTo(std::size_t at) {
        while (written_ < at) Byte(0);
    }
    // The last one or two bytes padded with '='.
    void Finish() { Encode(); }
    std::size_t written() const { return written_; }

private:
    static constexpr std::size_t kStagedBytes = 3 * 16384;

    void Encode() {
        static const char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        char* text = text_.data();
        std::size_t at = 0;
        for (; at + 3 <= stagedCount_; at += 3) {
            const uint32_t group =
                (uint32_t{staged_[at]} << 16) | (uint32_t{staged_[at + 1]} << 8) | staged_[at + 2];
            for (int shift = 18; shift >= 0; shift -= 6)
                *text++ = kAlphabet[(group >> shift) & 0x3F];
        }
        if (at < stagedCount_) {
            const std::size_t left = stagedCount_ - at;  // 1 or 2
            const uint32_t group =
                (uint32_t{staged_[at]} << 16) | (left == 2 ? uint32_t{staged_[at + 1]} << 8 : 0u);
            *text++ = kAlphabet[(group >> 18) & 0x3F];
            *text++ = kAlphabet[(group >> 12) & 0x3F];
            *text++ = left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
            *text++ = '=';
        }
        out_.Verbatim(
            std::string_view(text_.data(), static_cast<std::size_t>(text - text_.data())));
        stagedCount_ = 0;
    }
    JsonStream& out_;
    std::vector<uint8_t> staged_;
    std::string text_;
    std::size_t stagedCount_ = 0;
    std::size_t written_ = 0;
};

void WriteColumnBytes(const Column& column, const Plan& plan, std::size_t rows, Base64Out* bytes) {
    switch (plan.encoding) {
    case Encoding::kConst:
    case Encoding::kLike: return;
    case Encoding::kF32: {
        bytes->PadTo(plan.at);
        for (std::size_t row = 0; row < rows; ++row) bytes->Little(BitsOf(column.real(row)), 4);
        return;
    }
    case Encoding::kGrid: {
        bytes->PadTo(plan.at);
        for (std::size_t row = 0; row < rows; ++row) {
            uint64_t number = ZigZag(GridStep(column, row, plan.gridShift));
            while (number >= 0x80) {
                bytes->Byte(static_cast<uint8_t>(number | 0x80));
                number >>= 7;
            }
            bytes->Byte(static_cast<uint8_t>(number));
        }
        return;
    }
    case Encoding::kDict: {
        bytes->PadTo(plan.valuesAt);
        for (const uint32_t bits : plan.dictionary) bytes->Little(bits, 4);
        uint32_t lastBits = 0;
        uint8_t lastCode = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            const uint32_t bits = BitsOf(column.real(row));
            if (row == 0 || bits != lastBits) {
                lastBits = bits;
                lastCode = plan.codes.at(bits);
            }
            bytes->Byte(lastCode);
        }
        return;
    }
    case Encoding::kRange:
    case Encoding::kF64: {
        bytes->PadTo(plan.at);
        int64_t previous = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            const int64_t value = column.integer(row);
            if (plan.encoding == Encoding::kF64) {
                const double real = static_cast<double>(value);
                uint64_t bits;
                std::memcpy(&bits, &real, sizeof bits);
                bytes->Little(bits, 8);
                continue;
            }
            const int64_t stored = column.delta ? value - previous : value;
            previous = value;
            bytes->Little(static_cast<uint64_t>(stored) - static_cast<uint64_t>(plan.base),
                          plan.width);
        }
        return;
    }
    }
}

// A column's name and encoding, an object of the "columns" list.
void WritePlan(JsonStream* out, const Column& column, const Plan& plan) {
    out->BeginObject();
    out->TextField("name", column.name);
    switch (plan.encoding) {
    case Encoding::kConst:
        out->TextField("enc", "const");
        out->PlainKey("value");
        if (column.real)
            out->ShortFloat(plan.constReal);
        else
            out->Signed(plan.constInteger);
        break;
    case Encoding::kLike:
        out->TextField("enc", "like");
        out->TextField("table", column.likeTable);
        out->TextField("column", column.likeColumn);
        out->TextField("by", column.likeBy);
        break;
    case Encoding::kF32: out->TextField("enc", "f32"); break;
    case Encoding::kGrid:
        out->TextField("enc", "grid");
        out->SignedField("shift", plan.gridShift);
        break;
    case Encoding::kF64: out->TextField("enc", "f64"); break;
    case Encoding::kDict:
        out->TextField("enc", "dict");
        out->UnsignedField("size", plan.dictionary.size());
        out->UnsignedField("values", plan.valuesAt);
        break;
    case Encoding::kRange:
        out->TextField("enc", "range");
        out->TextField("type", plan.width == 1 ? "u8" : plan.width == 2 ? "u16" : "u32");
        out->SignedField("base", plan.base);
        if (column.delta) out->BoolField("delta", true);
        break;
    }
    if (plan.encoding != Encoding::kConst && plan.encoding != Encoding::kLike)
        out->UnsignedField("at", plan.at);
    out->EndObject();
}

// ---- the tables ----------------------------------------------------------------------

// What a shape's "kind" column holds: its role in the low two bits
// (PlanRole), 4 for a patch.
int64_t ShapeKind(const PlanShape& shape) {
    return static_cast<int64_t>(shape.role) | (shape.patch ? 4 : 0);
}

bool SamePosition(const RunRecord& record, const RequestRow& row, int axis) {
    if (row.entity < 0 || static_cast<std::size_t>(row.entity) >= record.entities.size())
        return false;
    const D3DXVECTOR3& own = record.entities[static_cast<std::size_t>(row.entity)].position;
    const float mine = axis == 0 ? row.position.x : axis == 1 ? row.position.y : row.position.z;
    const float its = axis == 0 ? own.x : axis == 1 ? own.y : own.z;
    return BitsOf(mine) == BitsOf(its);
}

Column Real(const char* name, std::function<float(std::size_t)> real) {
    Column column;
    column.name = name;
    column.real = std::move(real);
    return column;
}
Column Integer(const char* name, std::function<int64_t(std::size_t)> integer, bool delta = false) {
    Column column;
    column.name = name;
    column.integer = std::move(integer);
    column.delta = delta;
    return column;
}

template <typename Row>
void AddRequestColumns(const RunRecord& record, const std::vector<Row>& rows,
                       const std::vector<uint32_t>& shaders, std::vector<Column>* columns) {
    // The entity the request was made for (by the position it passed), -1
    // for none; the request's line in the map; the position passed (the
    // map's frame, as "origin" reads); the shader named (run-texts).
    columns->push_back(Integer(
        "entity", [&rows](std::size_t i) -> int64_t { return rows[i].entity; }, true));
    columns->push_back(Integer(
        "line", [&rows](std::size_t i) -> int64_t { return rows[i].line; }, true));
    static const char* const kAxes[] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        Column column = Real(kAxes[axis], [&rows, axis](std::size_t i) {
            const D3DXVECTOR3& p = rows[i].position;
            return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        });
        column.likeTable = "entities";
        column.likeColumn = kAxes[axis];
        column.likeBy = "entity";
        column.likeHolds = [&record, &rows, axis](std::size_t i) {
            return SamePosition(record, rows[i], axis);
        };
        columns->push_back(column);
    }
    columns->push_back(
        Integer("shader", [&shaders](std::size_t i) -> int64_t { return shaders[i]; }));
}

Column Corners(const char* name, const std::vector<PlanCorner>& corners, bool second) {
    return Real(name,
                [&corners, second](std::size_t i) { return second ? corners[i].y : corners[i].x; });
}

void WriteFileStep(JsonStream* out, const char* key, const FileStep& step) {
    out->PlainKey(key);
    if (!step.requested) return out->Null();
    out->BeginObject();
    out->TextField("path", step.path);
    out->BoolField("done", step.done);
    out->EndObject();
}

// The run's scalars: what the summary, the leak tracker and the console
// show, the first fields of run-data.
void WriteScalars(JsonStream* out, const RunRecord& record) {
    out->TextField("map", record.mapPath);
    out->TextField("plugin", record.pluginPath);
    out->TextField("class", record.className);
    out->TextField("module", record.moduleText);
    out->TextField("autosave", record.autosavePath);
    out->SignedField("frames", record.frames);
    out->UnsignedField("classEntities", record.classEntities);
    out->TextField("console", record.console);
    out->UnsignedField("projectorRequests", record.projectorRequests);
    out->UnsignedField("lightRequests", record.lightRequests);
    out->UnsignedField("mapVersion", static_cast<unsigned long long>(record.mapVersion));
    out->PlainKey("shaders");
    out->BeginObject();
    out->UnsignedField("created", record.shadersCreated);
    out->UnsignedField("destroyed", record.shadersDestroyed);
    out->UnsignedField("live", record.shadersLive);
    out->UnsignedField("badDestroys", record.badShaderDestroys);
    out->EndObject();
    out->UnsignedField("brushDraws", record.brushDraws);
    const GeometryCounts& geometry = record.geometry;
    out->PlainKey("geometry");
    out->BeginObject();
    out->BoolField("solved", geometry.solved);
    out->UnsignedField("brushes", geometry.brushes);
    out->UnsignedField("patches", geometry.patches);
    out->UnsignedField("drawnBrushes", geometry.drawnBrushes);
    out->UnsignedField("drawnPatches", geometry.drawnPatches);
    out->UnsignedField("skippedBrushes", geometry.SkippedBrushes());
    out->EndObject();
    const LeakSummary& leaks = record.leaks;
    out->PlainKey("leaks");
    out->BeginObject();
    out->BoolField("clean", leaks.clean);
    out->UnsignedField("allocated", leaks.allocated);
    out->UnsignedField("freed", leaks.freed);
    out->UnsignedField("live", leaks.live);
    out->UnsignedField("badFrees", leaks.badFrees);
    out->UnsignedField("duplicateAllocs", leaks.duplicateAllocs);
    out->UnsignedField("failures", leaks.failures);
    out->TextField("report", leaks.report);
    out->EndObject();
    WriteFileStep(out, "save", record.save);
    WriteFileStep(out, "backup", record.backup);
    out->PlainKey("problems");
    out->BeginArray();
    for (const std::string& problem : record.problems) out->Text(problem);
    out->EndArray();
}

// The texts' indexes that the tables' columns hold, and each entity's
// record length in run-keys; they outlive the tables that read them.
struct PageTexts {
    std::vector<uint32_t> keyLengths;
    std::vector<uint32_t> classes;  // each entity's classname
    std::vector<uint32_t> projectorShaders;
    std::vector<uint32_t> lightShaders;
};

// Every map entity, in map order; its row is its map index.
Table EntityTable(const RunRecord& record, const PageTexts& texts) {
    const auto& entities = record.entities;
    return Table{
        "entities",
        entities.size(),
        {
            Integer(
                "line", [&](std::size_t i) -> int64_t { return entities[i].line; },
                true),  // of its "{"
            Integer("class",
                    [&](std::size_t i) -> int64_t {
                        return texts.classes[i];
                    }),  // its classname (run-texts)
            // 1: of the class, handed to the plug-in; 2: has a position
            Integer("flags",
                    [&](std::size_t i) -> int64_t {
                        return (entities[i].ofClass ? 1 : 0) | (entities[i].hasOrigin ? 2 : 0);
                    }),
            Real("x",
                 [&](std::size_t i) {
                     return entities[i].position.x;
                 }),  // its position, the map's frame
            Real("y", [&](std::size_t i) { return entities[i].position.y; }),
            Real("z", [&](std::size_t i) { return entities[i].position.z; }),
            Integer("model",
                    [&](std::size_t i) -> int64_t { return entities[i].brushModel; }),  // -1 none
            // CreateCustomStatic's result, for the class's own
            Integer("result",
                    [&](std::size_t i) -> int64_t {
                        return static_cast<uint32_t>(entities[i].createResult);
                    }),
            Integer("keys",
                    [&](std::size_t i) -> int64_t {
                        return texts.keyLengths[i];
                    }),  // its record in run-keys
        }};
}

// The projectors requested while the world was built, in order.
Table ProjectorTable(const RunRecord& record, const PageTexts& texts) {
    const auto& projectors = record.projectors;
    Table projectorTable{"projectors", projectors.size(), {}};
    AddRequestColumns(record, projectors, texts.projectorShaders, &projectorTable.columns);
    projectorTable.columns.insert(
        projectorTable.columns.end(),
        {
            // The axis as the plug-in passed it, in the engine's frame (y up)
            Real("axisX", [&](std::size_t i) { return projectors[i].axis.x; }),
            Real("axisY", [&](std::size_t i) { return projectors[i].axis.y; }),
            Real("axisZ", [&](std::size_t i) { return projectors[i].axis.z; }),
            Integer("kind", [&](std::size_t i) -> int64_t { return projectors[i].kind; }),
            Integer("color",
                    [&](std::size_t i) -> int64_t { return projectors[i].color; }),  // ARGB
            Real("radius", [&](std::size_t i) { return projectors[i].radius; }),
            Real("height", [&](std::size_t i) { return projectors[i].height; }),
            Real("angle", [&](std::size_t i) { return projectors[i].angle; }),
            // The four constants behind height, as the plug-in gave them
            Integer("arg9", [&](std::size_t i) -> int64_t { return projectors[i].arg9; }),
            Integer("arg10", [&](std::size_t i) -> int64_t { return projectors[i].arg10; }),
            Integer("arg11", [&](std::size_t i) -> int64_t { return projectors[i].arg11; }),
            Integer("arg12", [&](std::size_t i) -> int64_t { return projectors[i].arg12; }),
            Integer("granted",
                    [&](std::size_t i) -> int64_t { return projectors[i].granted ? 1 : 0; }),
        });
    return projectorTable;
}

// The omni lights requested while the world was built, in order.
Table LightTable(const RunRecord& record, const PageTexts& texts) {
    const auto& lights = record.lights;
    Table lightTable{"lights", lights.size(), {}};
    AddRequestColumns(record, lights, texts.lightShaders, &lightTable.columns);
    lightTable.columns.insert(
        lightTable.columns.end(),
        {
            Real("radius", [&](std::size_t i) { return lights[i].radius; }),
            Integer("diffuse",
                    [&](std::size_t i) -> int64_t { return lights[i].diffuse; }),  // ARGB
            Integer("ambient", [&](std::size_t i) -> int64_t { return lights[i].ambient; }),
        });
    return lightTable;
}

// Each brush's footprint and patch's outline, in map order, and their
// corners from above, the front and the side.
void AddShapeTables(const RunRecord& record, std::vector<Table>* tables) {
    const auto& shapes = record.planShapes;
    tables->push_back(
        {"shapes",
         shapes.size(),
         {
             Integer(
                 "entity",
                 [&](std::size_t i) -> int64_t { return static_cast<int64_t>(shapes[i].entity); },
                 true),
             Integer(
                 "kind",
                 [&](std::size_t i) -> int64_t { return ShapeKind(shapes[i]); }),  // see ShapeKind
             // Its corners in planCorners (x, y), counter-clockwise
             Integer(
                 "first",
                 [&](std::size_t i) -> int64_t { return static_cast<int64_t>(shapes[i].first); },
                 true),
             Integer("count", [&](std::size_t i) -> int64_t { return shapes[i].count; }),
             Real("zMin",
                  [&](std::size_t i) { return shapes[i].zMin; }),  // its lowest and highest point
             Real("zMax", [&](std::size_t i) { return shapes[i].zMax; }),
             // Seen from the front, in frontCorners (x, z); count 0: not solved
             Integer(
                 "frontFirst",
                 [&](std::size_t i) -> int64_t {
                     return static_cast<int64_t>(shapes[i].frontFirst);
                 },
                 true),
             Integer("frontCount", [&](std::size_t i) -> int64_t { return shapes[i].frontCount; }),
             // Seen from the side, in sideCorners (y, z)
             Integer(
                 "sideFirst",
                 [&](std::size_t i) -> int64_t {
                     return static_cast<int64_t>(shapes[i].sideFirst);
                 },
                 true),
             Integer("sideCount", [&](std::size_t i) -> int64_t { return shapes[i].sideCount; }),
         }});
    tables->push_back(
        {"planCorners",
         record.planCorners.size(),
         {Corners("x", record.planCorners, false), Corners("y", record.planCorners, true)}});
    tables->push_back(
        {"frontCorners",
         record.frontCorners.size(),
         {Corners("x", record.frontCorners, false), Corners("z", record.frontCorners, true)}});
    tables->push_back(
        {"sideCorners",
         record.sideCorners.size(),
         {Corners("y", record.sideCorners, false), Corners("z", record.sideCorners, true)}});
}

// Each light's reach at its own height, stopped by the walls: the row of
// lights it belongs to, its corners in reachCorners (x, y).
void AddReachTables(const RunRecord& record, std::vector<Table>* tables) {
    const auto& reaches = record.reaches;
    tables->push_back(
        {"reaches",
         reaches.size(),
         {
             Integer(
                 "light",
                 [&](std::size_t i) -> int64_t { return static_cast<int64_t>(reaches[i].light); },
                 true),
             Integer(
                 "first",
                 [&](std::size_t i) -> int64_t { return static_cast<int64_t>(reaches[i].first); },
                 true),
             Integer("count", [&](std::size_t i) -> int64_t { return reaches[i].count; }),
         }});
    tables->push_back(
        {"reachCorners",
         record.reachCorners.size(),
         {Corners("x", record.reachCorners, false), Corners("y", record.reachCorners, true)}});
}

// The brush models drawn, in order of first draw, and their draws.
Table BrushModelTable(const RunRecord& record) {
    const auto& models = record.brushModels;
    return Table{
        "brushModels",
        models.size(),
        {
            Integer(
                "model", [&](std::size_t i) -> int64_t { return models[i].model; }, true),
            Integer("draws",
                    [&](std::size_t i) -> int64_t {
                        return static_cast<int64_t>(std::min<uint64_t>(models[i].draws, INT64_MAX));
                    }),
        }};
}

// The page's tables in the order the block holds them: the layout
// explore.js reads through the columns' names.
std::vector<Table> PageTables(const RunRecord& record, const PageTexts& texts) {
    std::vector<Table> tables;
    tables.push_back(EntityTable(record, texts));
    tables.push_back(ProjectorTable(record, texts));
    tables.push_back(LightTable(record, texts));
    AddShapeTables(record, &tables);
    AddReachTables(record, &tables);
    tables.push_back(BrushModelTable(record));
    return tables;
}

// Each column's plan, by table; where each lies in the block, and the
// block's size.
struct PlannedColumns {
    std::vector<std::vector<Plan>> plans;
    std::size_t blockSize = 0;
};

// Each column planned on its own, side by side on the host's workers (the
// plug-in's calls are done), then placed in the block in order.
PlannedColumns PlanColumns(const std::vector<Table>& tables) {
    PlannedColumns planned;
    std::vector<std::pair<std::size_t, std::size_t>> columns;  // table, column
    for (std::size_t t = 0; t < tables.size(); ++t) {
        planned.plans.emplace_back(tables[t].columns.size());
        for (std::size_t c = 0; c < tables[t].columns.size(); ++c) columns.emplace_back(t, c);
    }
    vekHost::RunHostTasks(columns.size(), [&](std::size_t i) {
        const auto [t, c] = columns[i];
        planned.plans[t][c] = PlanColumn(tables[t].columns[c], tables[t].rows);
    });
    for (std::size_t t = 0; t < tables.size(); ++t)
        for (Plan& plan : planned.plans[t]) PlaceColumn(tables[t].rows, &plan, &planned.blockSize);
    return planned;
}

// run-data: the scalars, and each table's rows and columns' plans.
void WriteRunData(JsonStream* out, const RunRecord& record, const std::vector<Table>& tables,
                  const PlannedColumns& planned) {
    out->Verbatim("<script type=\"application/json\" id=\"run-data\">");
    out->BeginObject();
    WriteScalars(out, record);
    out->PlainKey("tables");
    out->BeginObject();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        out->PlainKey(tables[t].name);
        out->BeginObject();
        out->UnsignedField("rows", tables[t].rows);
        out->PlainKey("columns");
        out->BeginArray();
        for (std::size_t c = 0; c < tables[t].columns.size(); ++c)
            WritePlan(out, tables[t].columns[c], planned.plans[t][c]);
        out->EndArray();
        out->EndObject();
    }
    out->EndObject();
    out->UnsignedField("bytes", planned.blockSize);
    out->EndObject();
    out->Verbatim("</script>\n");
}

// run-columns: every column's bytes in the block's order, as base64.
void WriteColumnsBlock(JsonStream* out, const std::vector<Table>& tables,
                       const PlannedColumns& planned) {
    out->Verbatim("<script type=\"text/plain\" id=\"run-columns\">");
    Base64Out bytes(out);
    for (std::size_t t = 0; t < tables.size(); ++t)
        for (std::size_t c = 0; c < tables[t].columns.size(); ++c)
            WriteColumnBytes(tables[t].columns[c], planned.plans[t][c], tables[t].rows, &bytes);
    bytes.Finish();
    out->Verbatim("</script>\n");
}

}  // namespace

void WritePageData(const RunRecord& record, const MapParseResult& map, std::string_view asRead,
                   const PageSink& sink) {
    JsonStream out(sink, JsonLayout::kScript);
    Texts texts;
    PageTexts indexes;
    indexes.keyLengths = WriteKeys(record, map, asRead, &texts, &out);
    indexes.classes.reserve(record.entities.size());
    for (const EntityRow& row : record.entities) indexes.classes.push_back(texts.Of(row.classname));
    for (const ProjectorRow& row : record.projectors)
        indexes.projectorShaders.push_back(texts.Of(row.shaderName));
    for (const LightRow& row : record.lights)
        indexes.lightShaders.push_back(texts.Of(row.shaderName));
    texts.Write(&out);

    const std::vector<Table> tables = PageTables(record, indexes);
    const PlannedColumns planned = PlanColumns(tables);
    WriteRunData(&out, record, tables, planned);
    WriteColumnsBlock(&out, tables, planned);
    out.Finish();
}

}  // namespace vekHost
