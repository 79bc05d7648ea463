// ProgressLine.h - on a terminal, one line on standard error that says how
// far a long piece of work has come, redrawn in place and erased at the
// end. When standard error is a pipe or a file nothing of it is written,
// so reports, logs and tests never see it.
#ifndef VEKHOST_VEKHOST_CLI_PROGRESSLINE_H
#define VEKHOST_VEKHOST_CLI_PROGRESSLINE_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vekHost {

// Where the line goes: standard error when it is a terminal.
struct ProgressSink {
    std::FILE* out = nullptr;  // null: nothing is drawn
    // Work that ends within this shows nothing.
    std::chrono::milliseconds moment{500};

    static ProgressSink StandardError();
};

class ProgressLine {
public:
    // what: "running 1000 frames"; total: the steps Advance counts to, 0 for
    // work that is not counted.
    ProgressLine(std::string what, uint64_t total,
                 ProgressSink sink = ProgressSink::StandardError());
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // done of total steps are finished. Drawn once the moment has passed,
    // at most ten times a second.
    void Advance(uint64_t done);
    // Drawn now, for work that cannot count its steps but is known to be
    // long (a large map read in one call).
    void Show();
    // Erased, before something else is written to the same terminal; the
    // next Advance draws it again.
    void Clear();

private:
    void Draw(const std::string& text);

    std::string what_;
    uint64_t total_;
    uint64_t done_ = 0;
    ProgressSink sink_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_{};
    std::size_t drawnWidth_ = 0;  // of the line on the terminal, 0 when none is
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_CLI_PROGRESSLINE_H
