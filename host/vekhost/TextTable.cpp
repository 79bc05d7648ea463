// Aligned columns for the text report.
#include "TextTable.h"

#include <algorithm>

namespace vekHost {

namespace {

// Large enough that the writes cost little, small enough to stay in cache.
constexpr std::size_t kWritePieceBytes = 64u << 10;

}  // namespace

TextTable::TextTable(std::vector<std::string> headings) { AddRow(headings); }

void TextTable::AddRow(const std::vector<std::string>& cells) {
    if (widths_.size() < cells.size()) widths_.resize(cells.size(), 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        texts_ += cells[i];
        cellEnds_.push_back(static_cast<uint32_t>(texts_.size()));
        widths_[i] = std::max(widths_[i], cells[i].size());
    }
    rowEnds_.push_back(static_cast<uint32_t>(cellEnds_.size()));
}

template <typename Flush>
void TextTable::RenderLines(const std::string& indent, std::string& text, std::size_t flushBytes,
                            Flush&& flush) const {
    std::size_t cell = 0;
    std::size_t cellBegin = 0;
    for (uint32_t rowEnd : rowEnds_) {
        const std::size_t lineBegin = text.size();
        text += indent;
        for (std::size_t column = 0; cell < rowEnd; ++cell, ++column) {
            const std::size_t cellEnd = cellEnds_[cell];
            text.append(texts_, cellBegin, cellEnd - cellBegin);
            if (cell + 1 < rowEnd) text.append(widths_[column] - (cellEnd - cellBegin) + 2, ' ');
            cellBegin = cellEnd;
        }
        while (text.size() > lineBegin && text.back() == ' ') text.pop_back();
        text += '\n';
        if (text.size() >= flushBytes) flush(text);
    }
}

std::string TextTable::Render(const std::string& indent) const {
    std::size_t lineWidth = indent.size() + 1;
    for (std::size_t width : widths_) lineWidth += width + 2;
    std::string text;
    text.reserve(lineWidth * rowEnds_.size());
    RenderLines(indent, text, static_cast<std::size_t>(-1), [](std::string&) {});
    return text;
}

bool TextTable::Write(const std::string& indent, std::FILE* out) const {
    bool ok = true;
    const auto flush = [&](std::string& piece) {
        ok = std::fwrite(piece.data(), 1, piece.size(), out) == piece.size() && ok;
        piece.clear();
    };
    std::string piece;
    piece.reserve(kWritePieceBytes + 4096);
    RenderLines(indent, piece, kWritePieceBytes, flush);
    flush(piece);
    return ok;
}

}  // namespace vekHost
