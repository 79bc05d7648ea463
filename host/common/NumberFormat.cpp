// Report numbers through std::to_chars, never through the C library's
// locale-aware conversions.
#include "common/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace vekHost {

namespace {

template <typename Number>
void AppendDecimal(std::string* text, Number number) {
    char digits[24];
    text->append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// "0x" and the number's upper-case hex digits, at least width of them.
char* WriteUpperHex(char* out, unsigned long long number, std::size_t width) {
    static const char kDigits[] = "0123456789ABCDEF";
    char digits[16];
    std::size_t count = 0;
    do {
        digits[sizeof digits - 1 - count++] = kDigits[number & 0xFu];
        number >>= 4;
    } while (number != 0);
    *out++ = '0';
    *out++ = 'x';
    for (; width > count; --width) *out++ = '0';
    std::memcpy(out, digits + sizeof digits - count, count);
    return out + count;
}

// Any in-place writer above appended to a text.
template <typename Number>
void AppendWritten(std::string* text, char* (*write)(char*, Number), Number number) {
    char written[kMostHexTextBytes];
    text->append(written, write(written, number));
}

// A whole float below 2^24 in magnitude needs every digit but its trailing
// zeros to read back, so its shortest texts are known without to_chars's
// search: the digits, or the exponent form where that is shorter (ties go
// to the digits, as to_chars decides). Maps are mostly whole numbers. False
// for any other number, and where the exponent form wins.
bool AppendWholeFloatText(std::string* text, float number) {
    constexpr float kExactWholeBound = 16777216.0f;  // 2^24
    if (!(std::fabs(number) < kExactWholeBound)) return false;
    const auto whole = static_cast<int32_t>(number);
    if (static_cast<float>(whole) != number || (whole == 0 && std::signbit(number))) return false;
    char digits[16];
    char* const end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
    const char* const first = digits + (whole < 0 ? 1 : 0);
    const auto length = static_cast<std::size_t>(end - first);
    std::size_t significant = length;
    while (significant > 1 && first[significant - 1] == '0') --significant;
    // "d.ddde+XX": the point only with more than one digit, the exponent
    // below 100.
    const std::size_t exponentLength = significant + (significant > 1 ? 1 : 0) + 4;
    if (length > exponentLength) return false;
    text->append(digits, end);
    return true;
}

// Any function above as one that makes a string of its own.
template <typename Number>
std::string Alone(void (*append)(std::string*, Number), Number number) {
    std::string text;
    append(&text, number);
    return text;
}

}  // namespace

void AppendIntText(std::string* text, long long number) { AppendDecimal(text, number); }

void AppendUnsignedText(std::string* text, unsigned long long number) {
    AppendDecimal(text, number);
}

void AppendFloatText(std::string* text, float number) {
    // to_chars spells these "nan", "-nan" and "inf"; one NaN text is enough.
    if (std::isnan(number)) {
        *text += "nan";
        return;
    }
    if (AppendWholeFloatText(text, number)) return;
    char digits[64];
    text->append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

char* WriteHex32Text(char* out, uint32_t number) { return WriteUpperHex(out, number, 8); }

char* WriteAddressText(char* out, const void* address) {
    if (address == nullptr) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    return WriteUpperHex(out, reinterpret_cast<uintptr_t>(address), 1);
}

void AppendHex32Text(std::string* text, uint32_t number) {
    AppendWritten(text, WriteHex32Text, number);
}

void AppendAddressText(std::string* text, const void* address) {
    AppendWritten(text, WriteAddressText, address);
}

void AppendVectorText(std::string* text, const D3DXVECTOR3& vector) {
    AppendFloatText(text, vector.x);
    *text += ' ';
    AppendFloatText(text, vector.y);
    *text += ' ';
    AppendFloatText(text, vector.z);
}

std::string IntText(long long number) { return Alone(AppendIntText, number); }

std::string UnsignedText(unsigned long long number) { return Alone(AppendUnsignedText, number); }

std::string FloatText(float number) { return Alone(AppendFloatText, number); }

std::string Hex32Text(uint32_t number) { return Alone(AppendHex32Text, number); }

std::string AddressText(const void* address) { return Alone(AppendAddressText, address); }

std::string VectorText(const D3DXVECTOR3& vector) {
    std::string text;
    AppendVectorText(&text, vector);
    return text;
}

}  // namespace vekHost
