// ColumnEncoding.h - a table's columns as the page's data block holds
// them: each column's encoding chosen by a first pass over its rows
// (PageData.h lists the encodings), its place in the byte block, and its
// bytes streamed as base64 by a second pass.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_PAGE_COLUMNENCODING_H
#define VEKHOST_VEKHOST_RUN_REPORT_PAGE_COLUMNENCODING_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "writers/JsonStream.h"

namespace vekHost::page {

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

// A float column.
Column Real(const char* name, std::function<float(std::size_t)> real);
// An integer column; delta for rows that mostly grow.
Column Integer(const char* name, std::function<int64_t(std::size_t)> integer, bool delta = false);

inline uint32_t BitsOf(float number) {
    uint32_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    return bits;
}

// The encoding of a column; where its bytes go is PlaceColumn's. Reads
// the rows only, so that the columns are planned side by side.
Plan PlanColumn(const Column& column, std::size_t rows);
// Where the column's bytes go in the block, after blockSize bytes; moves
// blockSize past them. A typed array starts at a multiple of its
// element's size.
void PlaceColumn(std::size_t rows, Plan* plan, std::size_t* blockSize);
// A column's name and encoding, an object of the "columns" list.
void WritePlan(JsonStream* out, const Column& column, const Plan& plan);

// Each column's plan, by table; where each lies in the block, and the
// block's size.
struct PlannedColumns {
    std::vector<std::vector<Plan>> plans;
    std::size_t blockSize = 0;
};

// Each column planned on its own, side by side on the host's workers (the
// plug-in's calls are done), then placed in the block in order.
PlannedColumns PlanColumns(const std::vector<Table>& tables);

// Every column's bytes in the block's order, as base64 verbatim pieces of
// out.
void WriteColumnsBase64(JsonStream* out, const std::vector<Table>& tables,
                        const PlannedColumns& planned);

}  // namespace vekHost::page

#endif  // VEKHOST_VEKHOST_RUN_REPORT_PAGE_COLUMNENCODING_H
