/*
 * Matches "--name=" prefixes and reads comma-separated counts, both straight from the argument's
 * characters without copying them.
 */
#include "BenchOptions.h"

#include <charconv>
#include <cstring>

namespace vekBench {

const char* OptionValue(const char* argument, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    return std::strncmp(argument, prefix, length) == 0 ? argument + length : nullptr;
}

// A comma at the very end is accepted, as in "1000,". When false is returned, counts read before
// the bad one stay in *sizes.
bool ParseSizes(const std::string& text, std::vector<uint64_t>* sizes) {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        uint64_t size = 0;
        auto parsed = std::from_chars(at, end, size);
        if (parsed.ec != std::errc() || size < 2) return false;
        sizes->push_back(size);
        at = parsed.ptr;
        if (at < end && *at++ != ',') return false;
    }
    return !sizes->empty();
}

}  // namespace vekBench
