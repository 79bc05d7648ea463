// The separators and indentation of dump(2): an item of a container stands
// on a line of its own, two blanks deeper than the container; an empty one
// is "{}" or "[]". Strings and numbers are written as nlohmann writes
// them, so that the document is the one a tree would dump.
#include "writers/JsonStream.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "writers/Utf8Text.h"

namespace vekHost {

namespace {

constexpr std::size_t kIndentStep = 2;

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What a byte asks of the string writer: 0 copy it as it is, 1 escape it
// (a quote, a backslash, a control character), 2 a byte of 0x80 and up.
constexpr std::array<uint8_t, 256> MakeStringClasses() {
    std::array<uint8_t, 256> classes{};
    for (std::size_t c = 0; c < 0x20; ++c) classes[c] = 1;
    classes[static_cast<unsigned char>('"')] = 1;
    classes[static_cast<unsigned char>('\\')] = 1;
    for (std::size_t c = 0x80; c < 0x100; ++c) classes[c] = 2;
    return classes;
}
constexpr std::array<uint8_t, 256> kStringClasses = MakeStringClasses();

// The escape of a byte that JSON cannot carry as it is, at out; returns
// past it.
char* WriteEscaped(char* out, unsigned char c) {
    char letter = 0;
    switch (c) {
    case '"': letter = '"'; break;
    case '\\': letter = '\\'; break;
    case '\b': letter = 'b'; break;
    case '\f': letter = 'f'; break;
    case '\n': letter = 'n'; break;
    case '\r': letter = 'r'; break;
    case '\t': letter = 't'; break;
    default:
        out[0] = '\\';
        out[1] = 'u';
        out[2] = '0';
        out[3] = '0';
        out[4] = kHexDigits[c >> 4];
        out[5] = kHexDigits[c & 0xF];
        return out + 6;
    }
    out[0] = '\\';
    out[1] = letter;
    return out + 2;
}

// The most bytes the string of text takes: six for a control byte, quotes
// around.
std::size_t MostStringBytes(std::string_view text) { return text.size() * 6 + 2; }

// The string of text at out, which has room for MostStringBytes; returns
// past it.
char* WriteString(char* out, std::string_view text) {
    *out++ = '"';
    const char* const bytes = text.data();
    std::size_t run = 0;  // the start of the bytes not yet copied
    std::size_t at = 0;
    while (at < text.size()) {
        const uint8_t kind = kStringClasses[static_cast<unsigned char>(bytes[at])];
        if (kind == 0) {
            ++at;
            continue;
        }
        if (kind == 2) {
            const int length = Utf8Sequence(text, at);
            if (length > 0) {
                at += static_cast<std::size_t>(length);
                continue;
            }
            std::memcpy(out, bytes + run, at - run);
            out += at - run;
            std::memcpy(out, kReplacement.data(), kReplacement.size());
            out += kReplacement.size();
            at += static_cast<std::size_t>(-length);
            run = at;
            continue;
        }
        std::memcpy(out, bytes + run, at - run);
        out += at - run;
        out = WriteEscaped(out, static_cast<unsigned char>(bytes[at]));
        run = ++at;
    }
    std::memcpy(out, bytes + run, text.size() - run);
    out += text.size() - run;
    *out++ = '"';
    return out;
}

// A line break and the blanks of depth, "\n" and 2 * depth blanks.
constexpr std::size_t kMostIndentedDepth = 64;
constexpr std::array<char, 1 + kMostIndentedDepth * kIndentStep> MakeLineStart() {
    std::array<char, 1 + kMostIndentedDepth * kIndentStep> line{};
    line[0] = '\n';
    for (std::size_t i = 1; i < line.size(); ++i) line[i] = ' ';
    return line;
}
constexpr auto kLineStart = MakeLineStart();

// The float's shortest text read as a double. Its digits and power of ten
// are both exact doubles for all but the largest and smallest floats, and
// then one product or quotient of them is the correctly rounded reading
// (Clinger's fast path); the others are read by from_chars.
double WidenedFloat(float number) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    char digits[64];
    const char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const char* at = digits;
    const bool negative = *at == '-';
    if (negative) ++at;
    uint64_t mantissa = 0;
    int exponent = 0;
    bool point = false;
    for (; at < end && *at != 'e'; ++at) {
        if (*at == '.') {
            point = true;
            continue;
        }
        mantissa = mantissa * 10 + static_cast<uint64_t>(*at - '0');  // at most 9 digits
        if (point) --exponent;
    }
    if (at < end) {
        int written = 0;
        ++at;
        if (*at == '+') ++at;
        std::from_chars(at, end, written);
        exponent += written;
    }
    if (exponent < -22 || exponent > 22) {
        double widened = 0.0;
        std::from_chars(digits, end, widened);
        return widened;
    }
    double value = static_cast<double>(mantissa);
    value = exponent < 0 ? value / kPowersOfTen[-exponent] : value * kPowersOfTen[exponent];
    return negative ? -value : value;
}

}  // namespace

void AppendJsonString(std::string* out, std::string_view text) {
    const std::size_t before = out->size();
    out->resize(before + MostStringBytes(text));
    char* end = WriteString(out->data() + before, text);
    out->resize(static_cast<std::size_t>(end - out->data()));
}

JsonStream::JsonStream(std::FILE* out) : out_(out), buffer_(new char[kBufferBytes]) {}

JsonStream::JsonStream(std::string* text) : text_(text), buffer_(new char[kBufferBytes]) {}

char* JsonStream::RoomAfterFlush(std::size_t bytes) {
    Flush();
    if (bytes <= kBufferBytes) return buffer_.get();
    // One value larger than the whole buffer (a long console text): made
    // in room of its own.
    large_.resize(bytes);
    return large_.data();
}

void JsonStream::CommitLarge(const char* end) {
    WriteOut(large_.data(), static_cast<std::size_t>(end - large_.data()));
    std::vector<char>().swap(large_);
}

void JsonStream::WriteOut(const char* bytes, std::size_t size) {
    if (size == 0) return;
    if (text_ != nullptr) {
        text_->append(bytes, size);
    } else if (std::fwrite(bytes, 1, size, out_) != size) {
        failed_ = true;
    }
}

void JsonStream::Flush() {
    WriteOut(buffer_.get(), used_);
    used_ = 0;
}

void JsonStream::NewLine() {
    const std::size_t depth = filled_.size();
    if (depth <= kMostIndentedDepth) {
        const std::size_t size = 1 + depth * kIndentStep;
        char* out = Room(size);
        std::memcpy(out, kLineStart.data(), size);
        Commit(out + size);
        return;
    }
    const std::size_t size = 1 + depth * kIndentStep;
    char* out = Room(size);
    out[0] = '\n';
    std::memset(out + 1, ' ', size - 1);
    Commit(out + size);
}

void JsonStream::Put(char c) {
    char* out = Room(1);
    *out = c;
    Commit(out + 1);
}

void JsonStream::Put(std::string_view text) {
    char* out = Room(text.size());
    std::memcpy(out, text.data(), text.size());
    Commit(out + text.size());
}

void JsonStream::BeforeItem() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (filled_.empty()) return;
    if (filled_.back()) Put(',');
    filled_.back() = 1;
    NewLine();
}

void JsonStream::Key(std::string_view key) {
    BeforeItem();
    char* out = Room(MostStringBytes(key) + 2);
    out = WriteString(out, key);
    out[0] = ':';
    out[1] = ' ';
    Commit(out + 2);
    afterKey_ = true;
}

void JsonStream::Text(std::string_view text) {
    BeforeItem();
    char* out = Room(MostStringBytes(text));
    Commit(WriteString(out, text));
}

void JsonStream::Signed(long long number) {
    BeforeItem();
    char* out = Room(24);
    Commit(std::to_chars(out, out + 24, number).ptr);
}

void JsonStream::Unsigned(unsigned long long number) {
    BeforeItem();
    char* out = Room(24);
    Commit(std::to_chars(out, out + 24, number).ptr);
}

void JsonStream::Bool(bool value) {
    BeforeItem();
    Put(value ? std::string_view("true") : std::string_view("false"));
}

void JsonStream::Null() {
    BeforeItem();
    Put(std::string_view("null"));
}

void JsonStream::Double(double number) {
    if (!std::isfinite(number)) return Null();
    BeforeItem();
    // nlohmann's own shortest-digits writer, which its dump uses.
    char* out = Room(64);
    Commit(nlohmann::detail::to_chars(out, out + 64, number));
}

void JsonStream::Float(float number) {
    if (!std::isfinite(number)) return Null();
    Double(WidenedFloat(number));
}

// A dumped value's own lines, each moved to the current depth. Texts are
// escaped, so every line break in it is one of the layout's.
void JsonStream::Value(const Json& value) {
    BeforeItem();
    const std::string text =
        value.dump(kIndentStep, ' ', false, nlohmann::json::error_handler_t::replace);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t stop = text.find('\n', begin);
        Put(std::string_view(text).substr(begin, stop - begin));
        if (stop == std::string::npos) break;
        NewLine();
        begin = stop + 1;
    }
}

void JsonStream::Open(char bracket) {
    BeforeItem();
    Put(bracket);
    filled_.push_back(0);
}

void JsonStream::Close(char bracket) {
    const bool filled = filled_.back() != 0;
    filled_.pop_back();
    if (filled) NewLine();
    Put(bracket);
}

bool JsonStream::Finish() {
    Put('\n');
    Flush();
    if (out_ == nullptr) return !failed_;
    return std::fflush(out_) == 0 && std::ferror(out_) == 0 && !failed_;
}

}  // namespace vekHost
