// The progress line: drawn with a carriage return over itself, erased with
// blanks, so any terminal shows it without escape sequences.
#include "vekhost/cli/ProgressLine.h"

#include "common/NumberFormat.h"
#include "platform/HostPlatform.h"

namespace vekHost {

namespace {

constexpr std::chrono::milliseconds kRedrawEvery{100};

}  // namespace

ProgressSink ProgressSink::StandardError() {
    ProgressSink sink;
    if (vekHostPlatform::StandardErrorIsTerminal()) sink.out = stderr;
    return sink;
}

ProgressLine::ProgressLine(std::string what, uint64_t total, ProgressSink sink)
    : what_(std::move(what)),
      total_(total),
      sink_(sink),
      start_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Advance(uint64_t done) {
    if (sink_.out == nullptr) return;
    done_ = done;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < sink_.moment) return;
    if (drawnWidth_ != 0 && now - lastDrawn_ < kRedrawEvery && done != total_) return;
    lastDrawn_ = now;
    std::string text = "vekhost: " + what_ + ": " + UnsignedText(done);
    if (total_ != 0) {
        text += " of " + UnsignedText(total_) + " (" +
                UnsignedText(done >= total_ ? 100 : done * 100 / total_) + "%)";
    }
    Draw(text);
}

void ProgressLine::Show() {
    if (sink_.out == nullptr) return;
    Draw("vekhost: " + what_ + " ...");
}

void ProgressLine::Clear() {
    if (sink_.out == nullptr || drawnWidth_ == 0) return;
    std::fputc('\r', sink_.out);
    for (std::size_t column = 0; column < drawnWidth_; ++column) std::fputc(' ', sink_.out);
    std::fputc('\r', sink_.out);
    std::fflush(sink_.out);
    drawnWidth_ = 0;
}

void ProgressLine::Draw(const std::string& text) {
    std::fputc('\r', sink_.out);
    std::fputs(text.c_str(), sink_.out);
    // Blanks over what a longer line before left behind.
    for (std::size_t column = text.size(); column < drawnWidth_; ++column)
        std::fputc(' ', sink_.out);
    if (text.size() < drawnWidth_) {
        std::fputc('\r', sink_.out);
        std::fputs(text.c_str(), sink_.out);
    }
    std::fflush(sink_.out);
    if (text.size() > drawnWidth_) drawnWidth_ = text.size();
}

}  // namespace vekHost
