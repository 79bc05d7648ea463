// Aligned columns for the text report.
#include "writers/TextTable.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vekHost {

namespace {

// Large enough that the writes cost little, small enough to stay in cache.
constexpr std::size_t kWritePieceBytes = 64u << 10;
// Rows read before the texts are sized for the rows still to come.
constexpr std::size_t kSampleRows = 1024;

}  // namespace

// The headings become row 0, so their lengths count towards the column widths and rowEnds_.front()
// is the number of headings.
TextTable::TextTable(std::initializer_list<std::string_view> headings) { AddRow(headings); }

void TextTable::AddRow(std::initializer_list<std::string_view> cells) {
    for (std::string_view cell : cells) NewCell().append(cell);
    EndRow();
}

// The string returned is the one holding every cell's text, so a caller may only append to it:
// clearing or assigning it would leave the ends in cellEnds_ wrong.
std::string& TextTable::NewCell() {
    if (cellOpen_) EndCell();
    cellOpen_ = true;
    return texts_;
}

void TextTable::EndCell() {
    const uint32_t begin = cellEnds_.empty() ? 0 : cellEnds_.back();
    // Cells closed so far less those of finished rows: with three headings and one cell of the
    // next row closed, 4 - 3 gives column 1.
    const std::size_t column = cellEnds_.size() - (rowEnds_.empty() ? 0 : rowEnds_.back());
    if (widths_.size() <= column) widths_.resize(column + 1, 0);
    cellEnds_.push_back(static_cast<uint32_t>(texts_.size()));
    widths_[column] = std::max<std::size_t>(widths_[column], texts_.size() - begin);
    cellOpen_ = false;
}

void TextTable::EndRow() {
    if (cellOpen_) EndCell();
    rowEnds_.push_back(static_cast<uint32_t>(cellEnds_.size()));
    if (rowEnds_.size() == sampleEndRow_) {
        // For 5000 rows reserved and 40960 bytes in the first 1024, this is 41 bytes a row (the 1
        // covers the division's remainder) for the 3976 rows left.
        const std::size_t perRow = (texts_.size() - sampleBeginBytes_) / kSampleRows + 1;
        const std::size_t rest = sampleRows_ - kSampleRows;
        // An eighth to spare, as a row's length varies.
        texts_.reserve(texts_.size() + rest * perRow + rest * perRow / 8);
        // Zero matches no later row, as rowEnds_ is never empty at the test above, so the estimate
        // is made once per ReserveRows.
        sampleEndRow_ = 0;
    }
}

void TextTable::ReserveRows(std::size_t rows) {
    const std::size_t columns = rowEnds_.empty() ? 0 : rowEnds_.front();
    rowEnds_.reserve(rowEnds_.size() + rows);
    cellEnds_.reserve(cellEnds_.size() + rows * columns);
    if (rows > kSampleRows) {
        sampleEndRow_ = rowEnds_.size() + kSampleRows;
        sampleRows_ = rows;
        sampleBeginBytes_ = texts_.size();
    }
}

template <typename Flush>
void TextTable::RenderLines(const std::string& indent, Flush&& flush) const {
    // An upper bound for any line: the indent, the line break and each column at full width with
    // its gap. A piece holds at least one such line, so one check before each row covers all the
    // copies within it.
    std::size_t lineWidth = indent.size() + 1;
    for (std::size_t width : widths_) lineWidth += width + 2;
    const std::size_t pieceBytes = std::max(kWritePieceBytes, lineWidth);
    const std::unique_ptr<char[]> piece(new char[pieceBytes]);
    char* at = piece.get();
    std::size_t cell = 0;
    uint32_t cellBegin = 0;
    for (uint32_t rowEnd : rowEnds_) {
        if (static_cast<std::size_t>(piece.get() + pieceBytes - at) < lineWidth) {
            flush(piece.get(), static_cast<std::size_t>(at - piece.get()));
            at = piece.get();
        }
        char* const lineBegin = at;
        std::memcpy(at, indent.data(), indent.size());
        at += indent.size();
        // cell and cellBegin run on from row to row, as the texts lie end to end; only column
        // starts again.
        for (std::size_t column = 0; cell < rowEnd; ++cell, ++column) {
            const uint32_t cellEnd = cellEnds_[cell];
            const std::size_t length = cellEnd - cellBegin;
            std::memcpy(at, texts_.data() + cellBegin, length);
            at += length;
            if (cell + 1 < rowEnd) {
                // EndCell keeps each width at or above its cells' lengths, so this cannot wrap:
                // width 5 and length 3 give 4 blanks.
                const std::size_t pad = widths_[column] - length + 2;
                std::memset(at, ' ', pad);
                at += pad;
            }
            cellBegin = cellEnd;
        }
        while (at > lineBegin && at[-1] == ' ') --at;
        *at++ = '\n';
    }
    // The loop flushes only to make room, so the last lines are still in the piece.
    flush(piece.get(), static_cast<std::size_t>(at - piece.get()));
}

std::string TextTable::Render(const std::string& indent) const {
    std::string text;
    RenderLines(indent, [&](const char* lines, std::size_t size) { text.append(lines, size); });
    return text;
}

bool TextTable::Write(const std::string& indent, std::FILE* out) const {
    bool ok = true;
    RenderLines(indent, [&](const char* lines, std::size_t size) {
        // The write stands before ok, so a failed piece does not stop later ones from being tried,
        // and the failure is still kept.
        ok = std::fwrite(lines, 1, size, out) == size && ok;
    });
    return ok;
}

}  // namespace vekHost
