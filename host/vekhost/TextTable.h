// TextTable.h - rows of cells printed in aligned columns.
#ifndef VEKHOST_VEKHOST_TEXTTABLE_H
#define VEKHOST_VEKHOST_TEXTTABLE_H

#include <string>
#include <vector>

namespace vekHost {

class TextTable {
public:
    explicit TextTable(std::vector<std::string> headings);
    void AddRow(std::vector<std::string> cells);
    // Every line starts with indent; columns are two spaces apart and no
    // line ends in blanks.
    std::string Render(const std::string& indent) const;

private:
    std::vector<std::vector<std::string>> rows_;  // the headings first
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_TEXTTABLE_H
