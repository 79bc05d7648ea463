// ChildRun.h - a program run as a child process, for what only a whole
// process shows: its peak resident memory.
//
// A child's ru_maxrss counts the memory of the process that started it as
// it stood at the exec (Linux keeps the larger of the old and the new
// address space's peak), so a benchmark that holds a large map measures
// through the small launcher benchPeak, whose own children start clean.
#ifndef VEK_BENCH_CHILD_RUN_H
#define VEK_BENCH_CHILD_RUN_H

#include <string>
#include <vector>

namespace vekBench {

struct ChildResult {
    bool started = false;
    int exitStatus = -1;     // the child's exit code; -1 when it did not exit normally
    double seconds = 0.0;    // wall time from start to exit
    long peakKibibytes = 0;  // the child's ru_maxrss, from wait4
    std::string error;       // when not started
};

// Runs arguments[0] with the rest and waits for it. Its standard output goes
// to /dev/null, or into *output when output is not null; standard error is
// this process's.
ChildResult RunChild(const std::vector<std::string>& arguments, std::string* output = nullptr);

}  // namespace vekBench

#endif  // VEK_BENCH_CHILD_RUN_H
