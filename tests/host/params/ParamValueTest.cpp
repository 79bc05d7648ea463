// Writing parameter values from text, type by type. Each value lands in
// the middle of a guarded buffer, so a write past the type's size, or any
// write at all on a refusal, shows.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "params/ParamValue.h"

namespace {

using namespace vekHost;
using namespace std::string_literals;
using Bytes = std::vector<unsigned char>;

// A stray write shows only if it stores some other byte, so a test value made of this same byte
// would hide it.
constexpr unsigned char kGuard = 0xAB;
constexpr std::size_t kBufferSize = 96;
// A multiple of 8, so with the alignment of Guarded a value written here is aligned. The longest
// value, a text of 64 bytes, ends at 72 and leaves 8 guard bytes before it and 24 after it.
constexpr std::size_t kAt = 8;

// Gives the values' bytes as they lie in memory on the machine running the test. Comparing bytes
// is stricter than comparing floats: -0 and 0 are equal as floats but differ here.
template <typename T>
Bytes Of(std::initializer_list<T> values) {
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// Counts the terminator as written, and nothing more. A short text must therefore leave the rest
// of its 64-byte field alone: "lamp1" may change 6 bytes.
Bytes TextOf(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

struct Guarded {
    alignas(8) unsigned char bytes[kBufferSize];
    Guarded() { std::memset(bytes, kGuard, sizeof bytes); }
    // Counts changed bytes outside the half-open range from begin to end. An empty range such as
    // (0, 0) excludes nothing, so it checks the whole buffer, which is how the refusal tests use
    // it.
    std::size_t TouchedOutside(std::size_t begin, std::size_t end) const {
        std::size_t touched = 0;
        for (std::size_t i = 0; i < kBufferSize; ++i) {
            if ((i < begin || i >= end) && bytes[i] != kGuard) ++touched;
        }
        return touched;
    }
};

// A text that must be accepted. The length of written is also the exact number of bytes the call
// may change.
struct Good {
    int32_t type;
    std::string text;
    Bytes written;
};

struct Bad {
    int32_t type;
    std::string text;
    std::string error;
};

// Writes into a fresh buffer at the given offset, then checks both that the right bytes are there
// and that no others changed. The offset can be varied to reach unaligned addresses.
void ExpectWritten(const Good& c, std::size_t at = kAt,
                   FloatTexts floats = FloatTexts::kFiniteOnly) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " '" + c.text + "'");
    Guarded buffer;
    std::string error;
    // An ASSERT, since after a refusal the buffer holds only guard bytes and the checks below
    // would add nothing but noise.
    ASSERT_TRUE(WriteParamValue(c.type, buffer.bytes + at, c.text, &error, floats)) << error;
    EXPECT_EQ(Bytes(buffer.bytes + at, buffer.bytes + at + c.written.size()), c.written);
    EXPECT_EQ(buffer.TouchedOutside(at, at + c.written.size()), 0u);
}

void ExpectRefused(const Bad& c) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " '" + c.text + "'");
    Guarded buffer;
    std::string error;
    // The last argument is left out here, so these cases also pin the default: infinity and NaN
    // are refused unless the caller asks for them.
    EXPECT_FALSE(WriteParamValue(c.type, buffer.bytes + kAt, c.text, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(buffer.TouchedOutside(0, 0), 0u);
}

TEST(HostParamValue, Text) {
    const std::string longest(63, 'x');
    // Each element names its type because a range-for cannot deduce one from bare nested braces.
    // The list lives until the loop ends, so the reference stays valid.
    for (const Good& c : {
             Good{PARAM_STRING, "lamp1", TextOf("lamp1")}, Good{PARAM_STRING, "", TextOf("")},
             Good{PARAM_STRING, " a = b, 1.5 ", TextOf(" a = b, 1.5 ")},
             Good{PARAM_STRING, longest, TextOf(longest)},  // all 64 bytes, not one more
         }) {
        ExpectWritten(c);
    }
    // 64 characters would need 65 bytes with the terminator. The NUL case needs the s suffix to
    // keep all three characters.
    for (const Bad& c : {
             Bad{PARAM_STRING, std::string(64, 'x'), "text longer than 63 characters"},
             Bad{PARAM_STRING, "a\0b"s, "text holds a NUL byte"},
         }) {
        ExpectRefused(c);
    }
}

TEST(HostParamValue, Int) {
    for (const Good& c : {
             Good{PARAM_INT, "0", Of<int32_t>({0})},
             Good{PARAM_INT, "-12", Of<int32_t>({-12})},
             Good{PARAM_INT, "+7", Of<int32_t>({7})},
             Good{PARAM_INT, "007", Of<int32_t>({7})},
             Good{PARAM_INT, "2147483647", Of<int32_t>({2147483647})},
             Good{PARAM_INT, "-2147483648", Of<int32_t>({std::numeric_limits<int32_t>::min()})},
         }) {
        ExpectWritten(c);
    }
    // The form of the whole text is judged before its range: the twenty nines followed by an x are
    // "not an integer", not "out of range". A long text is quoted by its first 80 bytes and its
    // full length, here 100 nines and the x, 101 bytes.
    for (const Bad& c : {
             Bad{PARAM_INT, "12x", "'12x' is not an integer"},
             Bad{PARAM_INT, "", "'' is not an integer"},
             Bad{PARAM_INT, " 1", "' 1' is not an integer"},
             Bad{PARAM_INT, "1 ", "'1 ' is not an integer"},
             Bad{PARAM_INT, "1.5", "'1.5' is not an integer"},
             Bad{PARAM_INT, "0x10", "'0x10' is not an integer"},
             Bad{PARAM_INT, "+", "'+' is not an integer"},
             Bad{PARAM_INT, "+-1", "'+-1' is not an integer"},
             Bad{PARAM_INT, "--1", "'--1' is not an integer"},
             Bad{PARAM_INT, "2147483648",
                 "'2147483648' is out of range -2147483648 to 2147483647 for an integer"},
             Bad{PARAM_INT, "-2147483649",
                 "'-2147483649' is out of range -2147483648 to 2147483647 for an integer"},
             Bad{PARAM_INT, "99999999999999999999x", "'99999999999999999999x' is not an integer"},
             Bad{PARAM_INT, std::string(100, '9') + "x",
                 "'" + std::string(80, '9') + "...' (101 bytes) is not an integer"},
         }) {
        ExpectRefused(c);
    }
}

TEST(HostParamValue, Float) {
    const float largest = std::numeric_limits<float>::max();
    // 1e-40 is below the smallest normal float but can still be held as a subnormal, so it is
    // accepted. 1e-50 would round to zero and is refused further down. The expected bytes of "-0"
    // keep its sign bit.
    for (const Good& c : {
             Good{PARAM_FLOAT, "300.00000", Of<float>({300.0f})},
             Good{PARAM_FLOAT, "-1.00000", Of<float>({-1.0f})},
             Good{PARAM_FLOAT, "+2.5", Of<float>({2.5f})},
             Good{PARAM_FLOAT, ".5", Of<float>({0.5f})},
             Good{PARAM_FLOAT, "5.", Of<float>({5.0f})},
             Good{PARAM_FLOAT, "1e3", Of<float>({1000.0f})},
             Good{PARAM_FLOAT, "-0", Of<float>({-0.0f})},
             Good{PARAM_FLOAT, "1e-40", Of<float>({1e-40f})},
             // The module's five-decimal text of the largest float.
             Good{PARAM_FLOAT, "340282346638528859811704183484516925440.00000",
                  Of<float>({largest})},
         }) {
        ExpectWritten(c);
    }
    // What a module saves reads back whole when the caller asks for it.
    const float infinity = std::numeric_limits<float>::infinity();
    for (const Good& c :
         {Good{PARAM_FLOAT, "inf", Of<float>({infinity})},
          Good{PARAM_FLOAT, "-inf", Of<float>({-infinity})},
          Good{PARAM_FLOAT3, "1 inf -inf", Of<float>({1.0f, infinity, -infinity})}}) {
        ExpectWritten(c, kAt, FloatTexts::kAlsoInfinityAndNan);
    }
    // NaN is tested apart from the others because it has many bit patterns and never equals
    // itself, so neither a byte nor a value comparison would do. The value starts at 0, so a call
    // that stored nothing would fail too.
    for (const char* text : {"nan", "-nan"}) {
        float value = 0.0f;
        std::string error;
        EXPECT_TRUE(
            WriteParamValue(PARAM_FLOAT, &value, text, &error, FloatTexts::kAlsoInfinityAndNan))
            << text << ": " << error;
        EXPECT_TRUE(std::isnan(value)) << text;
    }
    // In a list the message quotes only the number at fault: "1 inf" is reported as 'inf'. The
    // largest float is about 3.4028e38, so -3.5e38 and 1e39 both lie beyond it.
    for (const Bad& c : {
             // The user's values, as an origin's, must be finite.
             Bad{PARAM_FLOAT, "inf", "'inf' is not a finite number"},
             Bad{PARAM_FLOAT, "-inf", "'-inf' is not a finite number"},
             Bad{PARAM_FLOAT, "nan", "'nan' is not a finite number"},
             Bad{PARAM_FLOAT, "-nan", "'-nan' is not a finite number"},
             Bad{PARAM_FLOAT2, "1 inf", "'inf' is not a finite number"},
             Bad{PARAM_FLOAT5, "1 2 3 4 nan", "'nan' is not a finite number"},
             Bad{PARAM_FLOAT, "1,5", "'1,5' is not a number"},
             Bad{PARAM_FLOAT, "", "'' is not a number"},
             Bad{PARAM_FLOAT, "1.0f", "'1.0f' is not a number"},
             Bad{PARAM_FLOAT, " 1", "' 1' is not a number"},
             Bad{PARAM_FLOAT, "1 ", "'1 ' is not a number"},
             Bad{PARAM_FLOAT, "0x1p3", "'0x1p3' is not a number"},
             Bad{PARAM_FLOAT, "+-1", "'+-1' is not a number"},
             Bad{PARAM_FLOAT, "1e", "'1e' is not a number"},
             Bad{PARAM_FLOAT, "1e39", "'1e39' is out of range for a float"},
             Bad{PARAM_FLOAT, "-3.5e38", "'-3.5e38' is out of range for a float"},
             Bad{PARAM_FLOAT, "1e-50", "'1e-50' is out of range for a float"},
         }) {
        ExpectRefused(c);
    }
}

TEST(HostParamValue, Color) {
    // Four decimals go from the highest byte to the lowest: 255 128 0 64 becomes FF, 80, 00, 40,
    // which is 0xFF800040. Short hex fills from the low end, so 0xabcDEF has an alpha of zero.
    for (const Good& c : {
             Good{PARAM_COLOR, "255 255 255 255", Of<uint32_t>({0xFFFFFFFFu})},
             Good{PARAM_COLOR, "255 128 0 64", Of<uint32_t>({0xFF800040u})},
             Good{PARAM_COLOR, "0 0 0 0", Of<uint32_t>({0u})},
             Good{PARAM_COLOR, "1  2\t3   4", Of<uint32_t>({0x01020304u})},
             Good{PARAM_COLOR, "0xFF800040", Of<uint32_t>({0xFF800040u})},
             Good{PARAM_COLOR, "0X1", Of<uint32_t>({1u})},
             Good{PARAM_COLOR, "0xabcDEF", Of<uint32_t>({0x00ABCDEFu})},
             Good{PARAM_COLOR, "0x00000000", Of<uint32_t>({0u})},
         }) {
        ExpectWritten(c);
    }
    const std::string notDecimal =
        " is not a color: expected A R G B, four numbers 0 to 255, or 0xAARRGGBB";
    const std::string notHex = " is not a color: expected 0xAARRGGBB with 1 to 8 hex digits";
    // A wrong count quotes the whole text, a bad byte only itself. A single decimal is refused
    // even when it would fit in 32 bits, as 4294967295 does. A text starting with 0x is judged as
    // hex from there on, so "0x 1" gets the hex message although it has two parts.
    for (const Bad& c : {
             Bad{PARAM_COLOR, "256 0 0 0", "'256' is out of range 0 to 255 for a color byte"},
             Bad{PARAM_COLOR, "0 0 0 -1", "'-1' is out of range 0 to 255 for a color byte"},
             Bad{PARAM_COLOR, "0 99999999999 0 0",
                 "'99999999999' is out of range 0 to 255 for a color byte"},
             Bad{PARAM_COLOR, "0 0 0 1.5", "'1.5' is not an integer"},
             Bad{PARAM_COLOR, "1 2 3", "'1 2 3'" + notDecimal},
             Bad{PARAM_COLOR, "1 2 3 4 5", "'1 2 3 4 5'" + notDecimal},
             Bad{PARAM_COLOR, "", "''" + notDecimal},
             Bad{PARAM_COLOR, "4294967295", "'4294967295'" + notDecimal},
             Bad{PARAM_COLOR, "0x", "'0x'" + notHex},
             Bad{PARAM_COLOR, "0x123456789", "'0x123456789'" + notHex},
             Bad{PARAM_COLOR, "0xFFG", "'0xFFG'" + notHex},
             Bad{PARAM_COLOR, "0x-1", "'0x-1'" + notHex},
             Bad{PARAM_COLOR, "0x 1", "'0x 1'" + notHex},
         }) {
        ExpectRefused(c);
    }
}

TEST(HostParamValue, Lists) {
    // A list may have blanks or tabs in any number between its values, and blanks around them as
    // well. A single int or float may not: " 7 -3 " is accepted here, while " 1" is refused as an
    // int.
    for (const Good& c : {
             Good{PARAM_FLOAT2, "1.00 0.50", Of<float>({1.0f, 0.5f})},
             Good{PARAM_FLOAT3, "1.00 0.50 -2.00", Of<float>({1.0f, 0.5f, -2.0f})},
             Good{PARAM_FLOAT4, "1 2 3 4", Of<float>({1, 2, 3, 4})},
             Good{PARAM_FLOAT5, "1\t2  3 4 5e1", Of<float>({1, 2, 3, 4, 50})},
             Good{PARAM_INT2, "7 -3", Of<int32_t>({7, -3})},
             Good{PARAM_INT2, " 7 -3 ", Of<int32_t>({7, -3})},
             Good{PARAM_INT3, "1 2 3", Of<int32_t>({1, 2, 3})},
             Good{PARAM_INT4, "1 2 3 4", Of<int32_t>({1, 2, 3, 4})},
             Good{PARAM_INT5, "1 2 3 4 -2147483648",
                  Of<int32_t>({1, 2, 3, 4, std::numeric_limits<int32_t>::min()})},
         }) {
        ExpectWritten(c);
    }
    // The count is checked before any number is read: "1,0 2,0" is reported as two numbers where
    // four are expected, though neither part would pass as a number.
    for (const Bad& c : {
             Bad{PARAM_FLOAT3, "1 2", "expected 3 numbers separated by blanks, found 2"},
             Bad{PARAM_FLOAT3, "1 2 3 4", "expected 3 numbers separated by blanks, found 4"},
             Bad{PARAM_FLOAT2, "", "expected 2 numbers separated by blanks, found 0"},
             Bad{PARAM_INT5, "1 2 3 4 5 6", "expected 5 numbers separated by blanks, found 6"},
             Bad{PARAM_FLOAT4, "1,0 2,0", "expected 4 numbers separated by blanks, found 2"},
             // The good numbers before a bad one must not be stored either.
             Bad{PARAM_FLOAT3, "1 2 x", "'x' is not a number"},
             Bad{PARAM_FLOAT5, "1 2 3 4 1e39", "'1e39' is out of range for a float"},
             Bad{PARAM_INT2, "1 2.5", "'2.5' is not an integer"},
             Bad{PARAM_INT3, "1 2 2147483648",
                 "'2147483648' is out of range -2147483648 to 2147483647 for an integer"},
         }) {
        ExpectRefused(c);
    }
}

// The buffer is aligned to 8, so offsets 1 and 3 are sure to be misaligned for 4-byte values. The
// write has to work without assuming the alignment of the type.
TEST(HostParamValue, WritesToUnalignedFields) {
    ExpectWritten(Good{PARAM_INT, "5", Of<int32_t>({5})}, 1);
    ExpectWritten(Good{PARAM_FLOAT3, "1 2 3", Of<float>({1, 2, 3})}, 3);
}

TEST(HostParamValue, RefusesTypesItCannotWriteAndMissingValues) {
    Guarded buffer;
    // Each type is tried with a valid pointer and with null, and the message must be the same: the
    // type is judged before the pointer.
    for (int32_t type : {int32_t{PARAM_NOTEXT}, int32_t{PARAM_CUSTOM}, 0, -1, 15, 1000}) {
        std::string error;
        EXPECT_FALSE(WriteParamValue(type, buffer.bytes, "1", &error));
        EXPECT_EQ(error, "the host cannot write a value of type " + std::to_string(type));
        EXPECT_FALSE(WriteParamValue(type, nullptr, "1", &error));
        EXPECT_EQ(error, "the host cannot write a value of type " + std::to_string(type));
    }
    EXPECT_EQ(buffer.TouchedOutside(0, 0), 0u);
    // Relies on the types from PARAM_STRING to PARAM_INT5 having consecutive values. The null
    // pointer is found before the text is read: "1 2 3 4 5" is no valid int, yet for PARAM_INT too
    // the message is about the missing value.
    for (int32_t type = PARAM_STRING; type <= PARAM_INT5; ++type) {
        std::string error;
        EXPECT_FALSE(WriteParamValue(type, nullptr, "1 2 3 4 5", &error)) << type;
        EXPECT_EQ(error, "the parameter has no value to write to") << type;
    }
    // The error pointer may be null; a refusal must then still return false without writing a
    // message.
    EXPECT_FALSE(WriteParamValue(PARAM_INT, buffer.bytes, "x", nullptr));
}

}  // namespace
