// BenchOptions.h - the options the map benchmarks share beside Google
// Benchmark's own: "--name=value" arguments and lists of map sizes.
#ifndef VEK_BENCH_SUPPORT_BENCHOPTIONS_H
#define VEK_BENCH_SUPPORT_BENCHOPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace vekBench {

// What follows prefix ("--maps=") in argument; null when it does not start so.
const char* OptionValue(const char* argument, const char* prefix);

// A comma list of entity counts ("1000,10000") appended to *sizes; false
// when a count is not a number of 2 or more, or the list is empty.
bool ParseSizes(const std::string& text, std::vector<uint64_t>* sizes);

}  // namespace vekBench

#endif  // VEK_BENCH_SUPPORT_BENCHOPTIONS_H
