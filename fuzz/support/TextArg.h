// TextArg.h - a text argument as a host may hand it to the SDK: null, or
// bytes in a block of exactly their size. From 256 bytes on they come
// unterminated, as every field the SDK copies a text into is at most 256
// bytes and it must cut the text there without reading further.
#ifndef VEK_FUZZ_SUPPORT_TEXTARG_H
#define VEK_FUZZ_SUPPORT_TEXTARG_H

#include <cstddef>
#include <string_view>
#include <vector>

#include "FuzzInput.h"

class TextArg {
public:
    static constexpr std::size_t kUnterminatedFrom = 256;

    explicit TextArg(std::string_view bytes, bool null = false)
        : null_(null), bytes_(bytes.begin(), bytes.end()) {
        if (bytes_.size() < kUnterminatedFrom) bytes_.push_back('\0');
    }

    // One text from the input: null one time in eight.
    static TextArg Read(FuzzInput& in) {
        const bool null = in.Byte() % 8 == 0;
        return TextArg(in.Chunk(), null);
    }

    char* Get() { return null_ ? nullptr : bytes_.data(); }

private:
    bool null_;
    std::vector<char> bytes_;
};

#endif  // VEK_FUZZ_SUPPORT_TEXTARG_H
