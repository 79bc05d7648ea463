// TextTable.h - rows of cells printed in aligned columns.
#ifndef VEKHOST_WRITERS_TEXTTABLE_H
#define VEKHOST_WRITERS_TEXTTABLE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vekHost {

class TextTable {
public:
    explicit TextTable(std::initializer_list<std::string_view> headings);
    void AddRow(std::initializer_list<std::string_view> cells);
    // A row made cell by cell, for tables of a row an entity: NewCell opens
    // a cell and returns the text to append its content to, which stays
    // valid until the next call; EndRow closes the row.
    std::string& NewCell();
    void EndRow();
    // Room for this many more rows of as many cells as the headings, so
    // that a table of a row an entity does not grow its lists by copying.
    void ReserveRows(std::size_t rows);

    // Every line starts with indent; columns are two spaces apart and no
    // line ends in blanks.
    std::string Render(const std::string& indent) const;
    // The lines Render makes, written to out a piece at a time, so that a
    // table of a million rows never stands whole a second time. False when
    // a write fails.
    bool Write(const std::string& indent, std::FILE* out) const;

private:
    void EndCell();
    // Hands the lines to flush a piece at a time, every piece whole lines.
    template <typename Flush>
    void RenderLines(const std::string& indent, Flush&& flush) const;

    // A report's tables run to a row for each of a million entities: the
    // cells' texts lie end to end in one string, rather than one string
    // each.
    std::string texts_;
    std::vector<uint32_t> cellEnds_;  // in texts_, cell by cell, the headings first
    std::vector<uint32_t> rowEnds_;   // in cellEnds_, row by row
    std::vector<std::size_t> widths_;
    bool cellOpen_ = false;
    // Set by ReserveRows: after a sample of rows the texts take room for
    // the rest at the length seen, instead of growing by doubling.
    std::size_t sampleEndRow_ = 0;
    std::size_t sampleRows_ = 0;
    std::size_t sampleBeginBytes_ = 0;
};

}  // namespace vekHost

#endif  // VEKHOST_WRITERS_TEXTTABLE_H
