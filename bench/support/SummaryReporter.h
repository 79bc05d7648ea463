// SummaryReporter.h - Google Benchmark's console output, with every result
// kept for the summary table each benchmark program prints at its end.
#ifndef VEK_BENCH_SUPPORT_SUMMARYREPORTER_H
#define VEK_BENCH_SUPPORT_SUMMARYREPORTER_H

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vekBench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter();

    void ReportRuns(const std::vector<Run>& runs) override;

    // The result of the benchmark registered under name: the median when it
    // ran repeatedly, else its one run; null when it did not run (filtered
    // out, or failed).
    const Run* Find(const std::string& name) const;

    // CPU time per iteration in nanoseconds; NaN when Find finds nothing.
    double CpuNanoseconds(const std::string& name) const;
    double RealNanoseconds(const std::string& name) const;
    // A user counter's value; NaN when the run or the counter is missing.
    double Counter(const std::string& name, const std::string& counter) const;

    bool AnyFailed() const { return anyFailed_; }

private:
    std::map<std::string, Run> runs_;
    bool anyFailed_ = false;
};

// Runs the benchmarks the command line selects, then calls printSummary.
// The process's exit status: 1 when a benchmark reported an error.
int RunAndSummarize(SummaryReporter& reporter, const std::function<void()>& printSummary);

}  // namespace vekBench

#endif  // VEK_BENCH_SUPPORT_SUMMARYREPORTER_H
