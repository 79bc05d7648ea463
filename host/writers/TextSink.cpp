// The file's pieces: a buffer's worth at a time, and what is left at the end.
#include "writers/TextSink.h"

namespace vekHost {

void TextSink::Flush() {
    if (out_ == nullptr || buffer_.empty()) return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
    buffer_.clear();
}

bool TextSink::Finish() {
    Flush();
    if (out_ == nullptr) return !failed_;
    return std::fflush(out_) == 0 && std::ferror(out_) == 0 && !failed_;
}

}  // namespace vekHost
