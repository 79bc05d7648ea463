// Console.cpp - the engine console: printf-style text to standard output,
// or to a buffer while a test captures it.
#include "ny/nyConsole.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "LastingState.h"
#include "RecordCall.h"
#include "vekEngine.h"

namespace nyConsole {
namespace {

// Formats a console message, notes the call in the journal, then sends the text to standard output
// or appends it to a buffer. The switch and the buffer sit in one shared state, so Capture affects
// later prints and leaves text already captured in place.
struct State {
    bool capture = false;
    std::string captured;
};

State& Instance() { return nyRecord::LastingState<State>(); }

}  // namespace

void Capture(bool capture) { Instance().capture = capture; }

// Refers to the live buffer: later captured prints and ClearCaptured change what the caller sees.
const std::string& Captured() { return Instance().captured; }

void ClearCaptured() { Instance().captured.clear(); }

}  // namespace nyConsole

namespace {

// Measures first, then formats, so text of any length comes out whole.
// Negative on a format error.
int FormatText(std::string& text, const char* format, va_list args) {
    va_list measure;
    // vsnprintf uses up the list it is given, so measuring works on a copy and args stays fresh
    // for the real pass.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) return length;
    // The extra character is room for the terminator, cut off again below: "abc" sizes to 4, then
    // 3.
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return length;
}

}  // namespace

extern "C" long vekConsole_Print(const char* format, ...) {
    static const char kFunction[] = "vekConsole_Print";
    if (format == nullptr) {
        nyRecord::Call(kFunction, [] {
            return nyRecord::Args(nyJournal::Value::Text(nullptr), nyJournal::Value::Bytes("", 0));
        });
        return 0;
    }
    std::string text;
    int length = -1;
    bool outOfMemory = false;
    va_list args;
    va_start(args, format);
    try {
        length = FormatText(text, format, args);
    } catch (const std::bad_alloc&) {
        // Only flagged here, so that va_end runs before the function returns.
        outOfMemory = true;
    }
    va_end(args);
    if (outOfMemory) {
        nyJournal::Count(kFunction);
        return -1;
    }
    // Comes before the length test, so a format error is journalled too, with empty text.
    nyRecord::Call(kFunction, [&] {
        return nyRecord::Args(
            nyJournal::Value::Text(format),
            nyJournal::Value::Bytes(text.data(), static_cast<uint32_t>(text.size())));
    });
    if (length < 0) return -1;

    nyConsole::State& console = nyConsole::Instance();
    if (console.capture) {
        try {
            console.captured += text;
        } catch (const std::bad_alloc&) {
            return -1;
        }
    } else {
        // Writes by size, so a zero byte from %c does not cut the text short.
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return length;
}
