/*
 * Prints benchmark results as they arrive and keeps one per name for a table made after the runs.
 * The library calls ReportRuns during RunSpecifiedBenchmarks; that fills the map which Find and
 * the figure getters read, so they have something to give only once RunAndSummarize reaches
 * printSummary. A missing result reads as NaN, not as an error.
 */
#include "SummaryReporter.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace vekBench {

namespace {

// Colour only on a terminal: the bench target's output often goes to a log.
benchmark::ConsoleReporter::OutputOptions ConsoleOptions() {
    return ::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                   : benchmark::ConsoleReporter::OO_Tabular;
}

}  // namespace

SummaryReporter::SummaryReporter() : benchmark::ConsoleReporter(ConsoleOptions()) {}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            anyFailed_ = true;
            continue;
        }
        // function_name is the name given at registration, without suffixes such as /iterations:9
        // that the console shows, so callers can look results up by the registered name.
        const std::string& name = run.run_name.function_name;
        // Of the aggregates only the median is kept. It replaces a single run stored earlier, and
        // no later single run replaces it.
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") runs_[name] = run;
        } else if (runs_.count(name) == 0 || runs_[name].run_type != Run::RT_Aggregate) {
            runs_[name] = run;
        }
    }
}

const SummaryReporter::Run* SummaryReporter::Find(const std::string& name) const {
    auto it = runs_.find(name);
    return it == runs_.end() ? nullptr : &it->second;
}

double SummaryReporter::CpuNanoseconds(const std::string& name) const {
    const Run* run = Find(name);
    if (run == nullptr) return std::nan("");
    // The adjusted time is in the run's own unit: 2.5 ms has the multiplier 1e3, so 2.5 / 1e3 *
    // 1e9 gives 2,500,000 ns.
    return run->GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run->time_unit) * 1e9;
}

double SummaryReporter::RealNanoseconds(const std::string& name) const {
    const Run* run = Find(name);
    if (run == nullptr) return std::nan("");
    return run->GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run->time_unit) * 1e9;
}

double SummaryReporter::Counter(const std::string& name, const std::string& counter) const {
    const Run* run = Find(name);
    if (run == nullptr) return std::nan("");
    auto it = run->counters.find(counter);
    return it == run->counters.end() ? std::nan("") : static_cast<double>(it->second);
}

int RunAndSummarize(SummaryReporter& reporter, const std::function<void()>& printSummary) {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The console reporter writes through std::cout and the summary through stdio; flushing here
    // keeps their order.
    std::cout.flush();
    std::printf("\n");
    printSummary();
    benchmark::Shutdown();
    if (reporter.AnyFailed()) {
        std::fprintf(stderr, "a benchmark reported an error (see above)\n");
        return 1;
    }
    return 0;
}

}  // namespace vekBench
