// TextTable.h - rows of cells printed in aligned columns.
#ifndef VEKHOST_VEKHOST_TEXTTABLE_H
#define VEKHOST_VEKHOST_TEXTTABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vekHost {

class TextTable {
public:
    explicit TextTable(std::vector<std::string> headings);
    void AddRow(const std::vector<std::string>& cells);
    // Every line starts with indent; columns are two spaces apart and no
    // line ends in blanks.
    std::string Render(const std::string& indent) const;

private:
    // A report's tables run to a row for each of a million entities: the
    // cells' texts lie end to end in one string, rather than one string
    // each.
    std::string texts_;
    std::vector<uint32_t> cellEnds_;  // in texts_, cell by cell, the headings first
    std::vector<uint32_t> rowEnds_;   // in cellEnds_, row by row
    std::vector<std::size_t> widths_;
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_TEXTTABLE_H
