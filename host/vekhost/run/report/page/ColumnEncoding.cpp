// A table's columns as the page's data block holds them.
#include "vekhost/run/report/page/ColumnEncoding.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "workers/HostWorkers.h"

namespace vekHost::page {

namespace {

// Turns a table's columns into one byte block in two passes over their rows. The first pass picks
// a compact encoding for each column and the offset where its bytes start. The second reads the
// rows again and streams the bytes as base64, while WritePlan describes each column so that a
// reader can find and undo its encoding. The Plan is all that links the passes, so a column's
// functions must give the same rows both times, and the bytes must be written in the order the
// columns were placed. Offsets count raw bytes of the block, not base64 characters.
std::size_t Aligned(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

// The finest grid the columns' floats are taken to lie on: an editor's
// eighth of a unit and finer.
constexpr int kMostGridShift = 8;
// Below this bound a step count is exact in a double and far inside int64_t, so the casts and
// differences in GridStep lose nothing.
constexpr double kMostGridSteps =
    1099511627776.0;  // 2^40: a grid value past it is stored as a float

// Folds the sign into the lowest bit so that small steps either way give small numbers: 0, -1, 1,
// -2 become 0, 1, 2, 3. Adding one before negating keeps the lowest int64_t from overflowing.
uint64_t ZigZag(int64_t number) {
    return number >= 0 ? static_cast<uint64_t>(number) << 1
                       : (static_cast<uint64_t>(-(number + 1)) << 1) | 1;
}

// Counts seven bits to a byte, and at least one byte even for 0: 127 takes one, 300 takes two. It
// must agree with the kGrid loop in WriteColumnBytes, since PlaceColumn reserves exactly this
// many.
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
    // Scaling by a power of two is exact, so for a column PlanGrid accepted the casts drop no
    // fraction. With shift 2, rows 1.5 and 2.25 are 6 and 9, a step of 3. Row 0 is measured from 0
    // and so carries its whole value.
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
    // The shift only grows: a multiple of 2^-k is also one of 2^-(k+1), so rows already passed
    // stay whole on a finer grid. A row of 0.25 raises it from 0 to 2, where the value is one
    // step.
    int shift = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const double value = column.real(row);
        // An integer step count has no form for NaN or infinity, and would turn negative zero into
        // plain zero.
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
    // The varints must average under three bytes a row, against a float's four: 100 rows pass with
    // 299 bytes but not with 300. The plan is untouched until here, so a refusal leaves it ready
    // for kF32.
    if (bytes >= 3 * rows) return false;
    plan->encoding = Encoding::kGrid;
    plan->gridShift = shift;
    plan->gridBytes = bytes;
    return true;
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
    // Encodes as soon as the list fills, so there is room for the next byte on every call.
    void Byte(uint8_t byte) {
        staged_[stagedCount_++] = byte;
        ++written_;
        if (stagedCount_ == kStagedBytes) Encode();
    }
    // Lowest byte first, whatever the host's own order: 0x1234 in two bytes goes out as 0x34,
    // 0x12.
    void Little(uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) Byte(static_cast<uint8_t>(value >> (8 * i)));
    }
    // Fills alignment gaps with zeros. It can only move forward; when the block has already
    // reached the offset it does nothing.
    void PadTo(std::size_t at) {
        while (written_ < at) Byte(0);
    }
    // The last one or two bytes padded with '='.
    void Finish() { Encode(); }
    // Raw bytes taken so far, including those still staged; the same count that a plan's offsets
    // use.
    std::size_t written() const { return written_; }

private:
    // A multiple of three, so a full list encodes without '=' padding; padding in the middle would
    // end the base64 text early.
    static constexpr std::size_t kStagedBytes = 3 * 16384;

    void Encode() {
        static const char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        char* text = text_.data();
        std::size_t at = 0;
        // Three bytes make a 24-bit group, cut into four 6-bit indexes from the top: 0x4D 0x61
        // 0x6E becomes "TWFu".
        for (; at + 3 <= stagedCount_; at += 3) {
            const uint32_t group =
                (uint32_t{staged_[at]} << 16) | (uint32_t{staged_[at + 1]} << 8) | staged_[at + 2];
            for (int shift = 18; shift >= 0; shift -= 6)
                *text++ = kAlphabet[(group >> shift) & 0x3F];
        }
        // Reached only from Finish, as a full list leaves no remainder. One byte gives two
        // characters and "==", two give three and "=": a lone 0xFF becomes "/w==".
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

// Writes exactly the bytes PlaceColumn reserved for this plan. Columns must come in placing order,
// because PadTo cannot step back to an earlier offset.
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
                // The low seven bits with the top bit set to say that more follow; the last byte
                // has it clear. 300 goes out as 0xAC, 0x02.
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
            // A run of equal values costs one lookup. The at() call throws if a row holds bits
            // that were not there when the column was planned.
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
            // Stores the row's own value, with neither base nor difference applied, and WritePlan
            // names neither for this encoding. A double holds whole numbers exactly up to 2^53 in
            // magnitude.
            if (plan.encoding == Encoding::kF64) {
                const double real = static_cast<double>(value);
                uint64_t bits;
                std::memcpy(&bits, &real, sizeof bits);
                bytes->Little(bits, 8);
                continue;
            }
            // The first difference is taken from 0. Growing rows 100, 103, 105 are stored as 100,
            // 3, 2; with base 2 the bytes are 98, 1, 0.
            const int64_t stored = column.delta ? value - previous : value;
            previous = value;
            bytes->Little(static_cast<uint64_t>(stored) - static_cast<uint64_t>(plan.base),
                          plan.width);
        }
        return;
    }
    }
}

}  // namespace

Column Real(const char* name, std::function<float(std::size_t)> real) {
    Column column;
    column.name = name;
    column.real = std::move(real);
    return column;
}
Column Integer(const char* name, std::function<int64_t(std::size_t)> integer, bool delta) {
    Column column;
    column.name = name;
    column.integer = std::move(integer);
    column.delta = delta;
    return column;
}

// The encoding of a column; where its bytes go is PlaceColumn's. Reads
// the record only, so that the columns are planned side by side.
Plan PlanColumn(const Column& column, std::size_t rows) {
    Plan plan;
    if (column.real) {
        // Three candidates start as possible and are struck out row by row: a copy of another
        // table's column, one single value, and a dictionary.
        bool like = static_cast<bool>(column.likeHolds) && rows > 0;
        bool same = true;
        const uint32_t first = rows > 0 ? BitsOf(column.real(0)) : 0;
        uint32_t before = first;
        bool dictionary = true;
        for (std::size_t row = 0; row < rows; ++row) {
            const float value = column.real(row);
            // Compared as bits, so 0.0 and -0.0 count as different and a NaN equals another with
            // the same bits.
            const uint32_t bits = BitsOf(value);
            if (like && !column.likeHolds(row)) like = false;
            if (bits != first) same = false;
            // Runs of one value are common (a grid's rows): looked up once.
            const bool asBefore = row > 0 && bits == before;
            before = bits;
            if (dictionary && !asBefore && plan.codes.find(bits) == plan.codes.end()) {
                // Codes are one byte, 0 to 255, so a 257th distinct value rules the dictionary
                // out.
                if (plan.dictionary.size() == 256) {
                    dictionary = false;
                } else {
                    plan.codes.emplace(bits, static_cast<uint8_t>(plan.dictionary.size()));
                    plan.dictionary.push_back(bits);
                }
            }
            // Nothing is left to decide, and PlanGrid makes its own pass over the rows.
            if (!like && !same && !dictionary) break;
        }
        // The cheapest encodings are tried first. A constant is written as a JSON number, which
        // has no form for NaN or infinity, so a column of those falls through to the later
        // choices.
        if (rows == 0 || (same && std::isfinite(column.real(0)))) {
            plan.encoding = Encoding::kConst;
            plan.constReal = rows == 0 ? 0.0f : column.real(0);
        } else if (like) {
            plan.encoding = Encoding::kLike;
        } else if (dictionary && rows > 4 * plan.dictionary.size()) {
            // A dictionary costs four bytes a value and one a row, so this condition keeps it
            // under two bytes a row. Ten values need at least 41 rows: 81 bytes instead of 164.
            plan.encoding = Encoding::kDict;
            plan.width = 1;
        } else if (!PlanGrid(column, rows, &plan)) {
            plan.encoding = Encoding::kF32;
            plan.width = 4;
        }
        // Only kDict reads these two; other plans drop what the search gathered.
        if (plan.encoding != Encoding::kDict) {
            plan.dictionary.clear();
            plan.codes.clear();
        }
        return plan;
    }
    // Both pairs start inside out, so the first row sets them. One pair follows what would be
    // stored, the other the values themselves.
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
    // Tested on the values, not on the differences: a delta column of 7, 7, 7 would store 7, 0, 0
    // and look varied.
    if (rows == 0 || valueLow == valueHigh) {
        plan.encoding = Encoding::kConst;
        plan.constInteger = rows == 0 ? 0 : valueLow;
        return plan;
    }
    // Unsigned subtraction gives the right distance even where the signed one would overflow. From
    // -5 to 250 is 255 and fits one byte; to 251 it takes two.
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
        // The values come first, on a multiple of four, and the one-byte codes follow directly.
        // After 10 bytes, 3 values and 20 rows give valuesAt 12, at 24 and a new size of 44.
        plan->valuesAt = Aligned(*blockSize);
        plan->at = plan->valuesAt + 4 * plan->dictionary.size();
        *blockSize = plan->at + rows;
        return;
    case Encoding::kGrid:
        // Varints are written byte by byte, so they need no alignment.
        plan->at = *blockSize;
        *blockSize = plan->at + plan->gridBytes;
        return;
    case Encoding::kF32:
    case Encoding::kRange:
    case Encoding::kF64:
        // Eight-byte rows start on a multiple of eight, the rest on a multiple of four: after 12
        // bytes a kF64 column starts at 16, a kF32 one at 12.
        plan->at = plan->width == 8 ? (*blockSize + 7) & ~std::size_t{7} : Aligned(*blockSize);
        *blockSize = plan->at + static_cast<std::size_t>(plan->width) * rows;
        return;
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
        // Which function is set tells a float column from an integer one, here as in PlanColumn.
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
        // Width 8 does not get here, since PlanColumn turns it into kF64.
        out->TextField("type", plan.width == 1 ? "u8" : plan.width == 2 ? "u16" : "u32");
        out->SignedField("base", plan.base);
        if (column.delta) out->BoolField("delta", true);
        break;
    }
    // Constant and like columns have no bytes in the block, hence no offset.
    if (plan.encoding != Encoding::kConst && plan.encoding != Encoding::kLike)
        out->UnsignedField("at", plan.at);
    out->EndObject();
}

// Each column planned on its own, side by side on the host's workers (the
// plug-in's calls are done), then placed in the block in order.
PlannedColumns PlanColumns(const std::vector<Table>& tables) {
    PlannedColumns planned;
    std::vector<std::pair<std::size_t, std::size_t>> columns;  // table, column
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // Sized before the tasks start, so each task assigns to its own element and no vector
        // moves under another. The columns' functions may run at the same time as one another.
        planned.plans.emplace_back(tables[t].columns.size());
        for (std::size_t c = 0; c < tables[t].columns.size(); ++c) columns.emplace_back(t, c);
    }
    vekHost::RunHostTasks(columns.size(), [&](std::size_t i) {
        const auto [t, c] = columns[i];
        planned.plans[t][c] = PlanColumn(tables[t].columns[c], tables[t].rows);
    });
    // Done in sequence, as each column starts where the one before it ended. It needs every plan
    // finished when RunHostTasks returns.
    for (std::size_t t = 0; t < tables.size(); ++t)
        for (Plan& plan : planned.plans[t]) PlaceColumn(tables[t].rows, &plan, &planned.blockSize);
    return planned;
}

// Walks tables and columns in the same nested order as PlanColumns, which PadTo depends on. Finish
// must come last: without it the bytes still staged would be lost.
void WriteColumnsBase64(JsonStream* out, const std::vector<Table>& tables,
                        const PlannedColumns& planned) {
    Base64Out bytes(out);
    for (std::size_t t = 0; t < tables.size(); ++t)
        for (std::size_t c = 0; c < tables[t].columns.size(); ++c)
            WriteColumnBytes(tables[t].columns[c], planned.plans[t][c], tables[t].rows, &bytes);
    bytes.Finish();
}

}  // namespace vekHost::page
