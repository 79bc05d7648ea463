// The separators and indentation of dump(2): an item of a container stands
// on a line of its own, two blanks deeper than the container; an empty one
// is "{}" or "[]". Strings and numbers are laid out as nlohmann lays them
// out, so that the document is the one a tree would dump, but a number's
// digits are std::to_chars's shortest: nlohmann's own are sometimes longer
// than they need be (1.4757395000000001e+20 for 1.4757395e+20).
#include "writers/JsonStream.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "writers/ByteEscape.h"
#include "writers/Utf8Text.h"

namespace vekHost {

namespace {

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

// The float's shortest text read as a double, as the report has always
// given it: 0.1f is 0.1, not the double nearest the float.
double WidenedFloat(float number) {
    char digits[64];
    const char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    double widened = 0.0;
    std::from_chars(digits, end, widened);
    return widened;
}

// The double's shortest round-trip digits, from std::to_chars, laid out as
// nlohmann's dump lays them out: a point always ("3.0"), plain digits while
// the point falls from the fourth place after it up to the fifteenth
// before it ("0.0001", "100000000000000.0"), else one digit, the rest after
// a point, and an exponent of a sign and at least two digits ("1e-05",
// "1.5e+16"). Finite numbers only.
char* WriteShortestDouble(char* out, double number) {
    if (std::signbit(number)) *out++ = '-';
    const double magnitude = std::fabs(number);
    if (magnitude == 0.0) {
        std::memcpy(out, "0.0", 3);
        return out + 3;
    }
    char scientific[32];
    const char* const end = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                          std::chars_format::scientific)
                                .ptr;
    // "d.ddde+XX": the digits without their point, and the exponent.
    char digits[20];
    int count = 0;
    const char* at = scientific;
    for (; at < end && *at != 'e'; ++at)
        if (*at != '.') digits[count++] = *at;
    int exponent = 0;
    std::from_chars(at + 1 + (at[1] == '+' ? 1 : 0), end, exponent);
    const int point = exponent + 1;  // digits before the point
    constexpr int kLeastPoint = -4;
    constexpr int kMostPoint = 15;
    const auto copy = [&out](const char* from, int size) {
        std::memcpy(out, from, static_cast<std::size_t>(size));
        out += size;
    };
    if (count <= point && point <= kMostPoint) {
        copy(digits, count);
        for (int i = count; i < point; ++i) *out++ = '0';
        copy(".0", 2);
        return out;
    }
    if (0 < point && point <= kMostPoint) {
        copy(digits, point);
        *out++ = '.';
        copy(digits + point, count - point);
        return out;
    }
    if (kLeastPoint < point && point <= 0) {
        copy("0.", 2);
        for (int i = point; i < 0; ++i) *out++ = '0';
        copy(digits, count);
        return out;
    }
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        copy(digits + 1, count - 1);
    }
    *out++ = 'e';
    const int shown = point - 1;
    *out++ = shown < 0 ? '-' : '+';
    const int size = shown < 0 ? -shown : shown;
    if (size < 10) *out++ = '0';
    return std::to_chars(out, out + 4, size).ptr;
}

}  // namespace

namespace jsonText {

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
        out = WriteJsonEscape(out, static_cast<unsigned char>(bytes[at]));
        run = ++at;
    }
    std::memcpy(out, bytes + run, text.size() - run);
    out += text.size() - run;
    *out++ = '"';
    return out;
}

char* WriteScriptString(char* out, std::string_view text) {
    *out++ = '"';
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const int length = Utf8Sequence(text, at);
            if (length > 0) {
                std::memcpy(out, text.data() + at, static_cast<std::size_t>(length));
                out += length;
                at += static_cast<std::size_t>(length);
            } else {
                std::memcpy(out, kReplacement.data(), kReplacement.size());
                out += kReplacement.size();
                at += static_cast<std::size_t>(-length);
            }
            continue;
        }
        if (NeedsScriptEscape(byte))
            out = WriteScriptEscape(out, byte);
        else
            *out++ = static_cast<char>(byte);
        ++at;
    }
    *out++ = '"';
    return out;
}

char* WriteDouble(char* out, double number) {
    if (!std::isfinite(number)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    return WriteShortestDouble(out, number);
}

namespace {

// A float that is a whole number of 2^-j, j at most 10, and small enough
// that its exact decimal (j digits after the point) is also its shortest
// text: its rounding interval, half an ulp either side, is narrower than
// 10^-j, so no text of fewer digits reads back as it. Laid out as
// nlohmann lays out that double (every such number is below 10^15 and at
// least 2^-10). Null otherwise, with nothing written.
char* WriteDyadicFloat(char* out, float number) {
    static constexpr double kLimits[11] = {16777216.0, 1677721.6,   167772.16,   16777.216,
                                           1677.7216,  167.77216,   16.777216,   1.6777216,
                                           0.16777216, 0.016777216, 0.0016777216};
    static constexpr uint64_t kFivePowers[11] = {1,     5,     25,     125,     625,    3125,
                                                 15625, 78125, 390625, 1953125, 9765625};
    uint32_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xFFu);
    if (biased == 0 || biased == 0xFF) return nullptr;  // zero, subnormal, not finite
    const int exponent = biased - 127;
    if (exponent > 23) return nullptr;
    const uint32_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int fractionBits = 23 - exponent;  // of the mantissa, below the point
    int j = fractionBits - __builtin_ctz(mantissa);
    if (j < 0) j = 0;
    if (j > 10 || fractionBits > 31) return nullptr;
    const double magnitude = std::fabs(static_cast<double>(number));
    if (!(magnitude < kLimits[j])) return nullptr;
    if (bits >> 31) *out++ = '-';
    const uint32_t whole = fractionBits >= 24 ? 0 : mantissa >> fractionBits;
    out = std::to_chars(out, out + 12, whole).ptr;
    *out++ = '.';
    if (j == 0) {
        *out++ = '0';
        return out;
    }
    // The j bits below the point, times 5^j: the j decimal digits.
    const uint32_t below = (mantissa & ((1u << fractionBits) - 1u)) >> (fractionBits - j);
    const uint64_t fraction = static_cast<uint64_t>(below) * kFivePowers[j];
    char digits[12];
    char* end = std::to_chars(digits, digits + sizeof digits, fraction).ptr;
    const int length = static_cast<int>(end - digits);
    for (int i = length; i < j; ++i) *out++ = '0';
    std::memcpy(out, digits, static_cast<std::size_t>(length));
    return out + length;
}

}  // namespace

// The float's shortest text read as a double, written as WriteDouble
// writes that double. A float of an editor's grid is its shortest text's
// exact value, so that double is the float itself and its shortest digits are
// the float's own: no shorter text lies in the double's far narrower
// rounding interval, as it would round to the same float. Those are laid
// out from the float's bits; every other float is read and written as
// WriteDouble writes it. The tests compare both ways over grid values and
// random floats; the grid path was compared with nlohmann's writer for
// every float it takes.
char* WriteFloat(char* out, float number) {
    if (char* end = WriteDyadicFloat(out, number)) return end;
    if (!std::isfinite(number)) return WriteDouble(out, number);
    return WriteDouble(out, WidenedFloat(number));
}

}  // namespace jsonText

void AppendJsonString(std::string* out, std::string_view text) {
    const std::size_t before = out->size();
    out->resize(before + jsonText::MostStringBytes(text));
    char* end = jsonText::WriteString(out->data() + before, text);
    out->resize(static_cast<std::size_t>(end - out->data()));
}

JsonStream::JsonStream(std::FILE* out) : out_(out), buffer_(new char[kBufferBytes]) {}

JsonStream::JsonStream(std::string* text) : text_(text), buffer_(new char[kBufferBytes]) {}

JsonStream::JsonStream(Sink sink, JsonLayout layout)
    : sink_(std::move(sink)), layout_(layout), buffer_(new char[kBufferBytes]) {}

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
    } else if (sink_) {
        sink_(std::string_view(bytes, size));
    } else if (std::fwrite(bytes, 1, size, out_) != size) {
        failed_ = true;
    }
}

void JsonStream::Flush() {
    WriteOut(buffer_.get(), used_);
    used_ = 0;
}

// A dumped value's own lines, each moved to the current depth. Texts are
// escaped, so every line break in it is one of the layout's.
void JsonStream::Value(const Json& value) {
    const std::string text =
        value.dump(jsonText::kIndentStep, ' ', false, nlohmann::json::error_handler_t::replace);
    char* out = ItemStart(Room(kMostItemStartBytes));
    Commit(out);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t stop = text.find('\n', begin);
        const std::string_view line = std::string_view(text).substr(begin, stop - begin);
        out = Room(line.size() + kMostItemStartBytes);
        std::memcpy(out, line.data(), line.size());
        out += line.size();
        if (stop != std::string::npos) out = LineStart(out);
        Commit(out);
        if (stop == std::string::npos) break;
        begin = stop + 1;
    }
}

void JsonStream::Verbatim(std::string_view text) {
    if (text.size() > kBufferBytes) {
        Flush();
        WriteOut(text.data(), text.size());
        return;
    }
    char* out = Room(text.size());
    std::memcpy(out, text.data(), text.size());
    Commit(out + text.size());
}

bool JsonStream::Finish() {
    if (layout_ == JsonLayout::kIndented) {
        char* out = Room(1);
        *out = '\n';
        Commit(out + 1);
    }
    Flush();
    if (out_ == nullptr) return !failed_;
    return std::fflush(out_) == 0 && std::ferror(out_) == 0 && !failed_;
}

}  // namespace vekHost
