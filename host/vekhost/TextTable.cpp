// Aligned columns for the text report.
#include "TextTable.h"

#include <algorithm>

namespace vekHost {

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

std::string TextTable::Render(const std::string& indent) const {
    std::size_t lineWidth = indent.size() + 1;
    for (std::size_t width : widths_) lineWidth += width + 2;
    std::string text;
    text.reserve(lineWidth * rowEnds_.size());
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
    }
    return text;
}

}  // namespace vekHost
