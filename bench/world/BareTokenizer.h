// BareTokenizer.h - the least a map reader must do, as the anchor its speed
// is measured against: find each quoted text, count braces, skip comments
// and the insides of brush and patch blocks. No lines are counted, nothing
// is checked or kept.
#ifndef VEK_BENCH_WORLD_BARETOKENIZER_H
#define VEK_BENCH_WORLD_BARETOKENIZER_H

#include <cstddef>
#include <string_view>

namespace vekBench {

struct BareTokens {
    std::size_t texts = 0;     // quoted texts outside blocks: keys and values
    std::size_t entities = 0;  // outermost brace pairs
    std::size_t blocks = 0;    // brace pairs directly inside an entity
};

BareTokens TokenizeBare(std::string_view text);

}  // namespace vekBench

#endif  // VEK_BENCH_WORLD_BARETOKENIZER_H
