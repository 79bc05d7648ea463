// TextSink.h - text written as it is made: to a file a large piece at a
// time, so that a report of a large map never stands whole in memory, or
// to a string for a caller that embeds it.
#ifndef VEKHOST_WRITERS_TEXTSINK_H
#define VEKHOST_WRITERS_TEXTSINK_H

#include <cstdio>
#include <string>
#include <string_view>

namespace vekHost {

class TextSink {
public:
    // out stays the caller's; nothing is closed.
    explicit TextSink(std::FILE* out) : out_(out) { buffer_.reserve(kBufferBytes); }
    // Appended to *text, which then holds the whole text.
    explicit TextSink(std::string* text) : text_(text) {}
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    TextSink& operator<<(std::string_view text) {
        std::string& into = text_ != nullptr ? *text_ : buffer_;
        into.append(text.data(), text.size());
        if (text_ == nullptr && buffer_.size() >= kBufferBytes) Flush();
        return *this;
    }
    TextSink& operator<<(char c) { return *this << std::string_view(&c, 1); }

    // Writes what is left and flushes a file: false when anything could
    // not be written.
    bool Finish();

private:
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

    void Flush();

    std::FILE* out_ = nullptr;
    std::string* text_ = nullptr;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace vekHost

#endif  // VEKHOST_WRITERS_TEXTSINK_H
