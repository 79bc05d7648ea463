// Report numbers through std::to_chars, never through the C library's
// locale-aware conversions.
#include "NumberFormat.h"

#include <charconv>
#include <cmath>

namespace vekHost {

std::string IntText(long long number) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

std::string UnsignedText(unsigned long long number) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

std::string FloatText(float number) {
    // to_chars spells these "nan", "-nan" and "inf"; one NaN text is enough.
    if (std::isnan(number)) return "nan";
    char digits[64];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

namespace {

std::string UpperHex(unsigned long long number, std::size_t width) {
    char digits[24];
    std::string hex(digits, std::to_chars(digits, digits + sizeof digits, number, 16).ptr);
    for (char& c : hex)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (hex.size() < width) hex.insert(0, width - hex.size(), '0');
    return "0x" + hex;
}

}  // namespace

std::string Hex32Text(uint32_t number) { return UpperHex(number, 8); }

std::string AddressText(const void* address) {
    if (address == nullptr) return "null";
    return UpperHex(reinterpret_cast<uintptr_t>(address), 1);
}

std::string VectorText(const D3DXVECTOR3& vector) {
    return FloatText(vector.x) + ' ' + FloatText(vector.y) + ' ' + FloatText(vector.z);
}

}  // namespace vekHost
