/*
 * Collects rows of text and prints them as an aligned pipe table, with Fixed turning figures into
 * cells. Nothing is written until Print, since a column's width depends on its longest cell.
 */
#include "MarkdownTable.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace vekBench {

MarkdownTable::MarkdownTable(std::vector<std::string> header) : header_(std::move(header)) {}

void MarkdownTable::AddRow(std::vector<std::string> cells) {
    // Cuts long rows as well as padding short ones, so a row's indexes always fit the widths Print
    // takes from the header.
    cells.resize(header_.size());
    rows_.push_back(std::move(cells));
}

void MarkdownTable::Print(std::FILE* out) const {
    std::vector<std::size_t> widths;
    for (const std::string& cell : header_) widths.push_back(cell.size());
    for (const auto& row : rows_)
        for (std::size_t i = 0; i < row.size(); ++i)
            if (row[i].size() > widths[i]) widths[i] = row[i].size();

    auto printRow = [&](const std::vector<std::string>& row) {
        std::string line = "|";
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += ' ';
            line += row[i];
            // widths[i] is the column's maximum, so the subtraction cannot wrap.
            line.append(widths[i] - row[i].size() + 1, ' ');
            line += '|';
        }
        std::fprintf(out, "%s\n", line.c_str());
    };
    printRow(header_);
    std::string rule = "|";
    // Two more dashes cover the space on either side of a cell.
    for (std::size_t width : widths) rule.append(width + 2, '-') += '|';
    std::fprintf(out, "%s\n", rule.c_str());
    for (const auto& row : rows_) printRow(row);
    std::fflush(out);
}

std::string Fixed(double value, int decimals) {
    if (std::isnan(value)) return "-";
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A number longer than the buffer, such as 1e70, ends here.
    if (result.ec != std::errc()) return "?";
    return std::string(buffer, result.ptr);
}

}  // namespace vekBench
