/*
 * Counts texts, entities and blocks in one pass, with the brace depth as its one piece of state.
 * Quoted texts and comments are jumped over whole, so braces inside them do not change the depth.
 */
#include "BareTokenizer.h"

#include <cstring>

namespace vekBench {

BareTokens TokenizeBare(std::string_view text) {
    BareTokens tokens;
    const char* at = text.data();
    const char* const end = at + text.size();
    std::size_t depth = 0;
    while (at < end) {
        switch (*at) {
        case '"': {
            const void* close = std::memchr(at + 1, '"', static_cast<std::size_t>(end - at - 1));
            // An unclosed quote ends the scan with the counts so far.
            if (close == nullptr) return tokens;
            if (depth <= 1) ++tokens.texts;
            at = static_cast<const char*>(close) + 1;
            continue;
        }
        case '{':
            if (depth == 0) ++tokens.entities;
            if (depth == 1) ++tokens.blocks;
            ++depth;
            break;
        case '}':
            // A stray closing brace is ignored; the unsigned depth would wrap below zero.
            if (depth > 0) --depth;
            break;
        case '/':
            if (at + 1 < end && at[1] == '/') {
                const void* lineEnd = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
                if (lineEnd == nullptr) return tokens;
                at = static_cast<const char*>(lineEnd) + 1;
                continue;
            }
            break;
        default: break;
        }
        ++at;
    }
    return tokens;
}

}  // namespace vekBench
