// MarkdownTable.h - the summary tables the benchmarks print after their runs.
//
// Tables come out as Markdown pipe tables, so a run's summary can be pasted
// into docs/benchmarks.md as it is.
#ifndef VEK_BENCH_SUPPORT_MARKDOWNTABLE_H
#define VEK_BENCH_SUPPORT_MARKDOWNTABLE_H

#include <cstdio>
#include <string>
#include <vector>

namespace vekBench {

class MarkdownTable {
public:
    explicit MarkdownTable(std::vector<std::string> header);

    // Short rows are padded with empty cells.
    void AddRow(std::vector<std::string> cells);
    void Print(std::FILE* out) const;

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

// value in fixed notation with the given decimals, the same in every locale;
// "-" for a value that was not measured (NaN).
std::string Fixed(double value, int decimals);

}  // namespace vekBench

#endif  // VEK_BENCH_SUPPORT_MARKDOWNTABLE_H
