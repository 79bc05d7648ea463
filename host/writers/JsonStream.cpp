// The separators and indentation of dump(2): an item of a container stands
// on a line of its own, two blanks deeper than the container; an empty one
// is "{}" or "[]".
#include "writers/JsonStream.h"

namespace vekHost {

namespace {

constexpr int kIndentStep = 2;

std::string Dumped(const JsonStream::Json& value) {
    return value.dump(kIndentStep, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void JsonStream::Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), out_); }

void JsonStream::NewLine() {
    static constexpr char kBlanks[] = "                                ";
    std::fputc('\n', out_);
    for (std::size_t left = filled_.size() * kIndentStep; left > 0;) {
        const std::size_t some = left < sizeof kBlanks - 1 ? left : sizeof kBlanks - 1;
        std::fwrite(kBlanks, 1, some, out_);
        left -= some;
    }
}

// A dumped value's own lines, each moved to the current depth. Texts are
// escaped, so every line break in it is one of the layout's.
void JsonStream::WriteIndented(const std::string& text) {
    std::size_t begin = 0;
    for (;;) {
        const std::size_t stop = text.find('\n', begin);
        Write(std::string_view(text).substr(begin, stop - begin));
        if (stop == std::string::npos) return;
        NewLine();
        begin = stop + 1;
    }
}

void JsonStream::BeforeItem() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (filled_.empty()) return;
    if (filled_.back()) std::fputc(',', out_);
    filled_.back() = true;
    NewLine();
}

void JsonStream::Key(std::string_view key) {
    BeforeItem();
    Write(Dumped(Json(std::string(key))));
    Write(": ");
    afterKey_ = true;
}

void JsonStream::Value(const Json& value) {
    BeforeItem();
    WriteIndented(Dumped(value));
}

void JsonStream::Open(char bracket) {
    BeforeItem();
    std::fputc(bracket, out_);
    filled_.push_back(false);
}

void JsonStream::Close(char bracket) {
    const bool filled = filled_.back();
    filled_.pop_back();
    if (filled) NewLine();
    std::fputc(bracket, out_);
}

bool JsonStream::Finish() {
    std::fputc('\n', out_);
    return std::fflush(out_) == 0 && std::ferror(out_) == 0;
}

}  // namespace vekHost
