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

// A stray write is noticed only where it changes a byte, so one that happened to store 0xAB would
// go unseen.
constexpr unsigned char kGuard = 0xAB;
// The longest value, a text of 64 bytes at kAt, ends at byte 72 and leaves 24 guard bytes behind
// it.
constexpr std::size_t kBufferSize = 96;
// A multiple of the buffer's alignment of 8, so the usual cases write to an aligned address, with
// 8 guard bytes in front.
constexpr std::size_t kAt = 8;

template <typename T>
Bytes Of(std::initializer_list<T> values) {
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// The closing NUL belongs to the expected bytes: "lamp1" gives 6. The rest of a text field is not
// expected to be padded.
Bytes TextOf(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

struct Guarded {
    alignas(8) unsigned char bytes[kBufferSize];
    Guarded() { std::memset(bytes, kGuard, sizeof bytes); }
    // Counts changed bytes outside the half-open range from begin to end. An empty range such as
    // (0, 0) excludes nothing, so the whole buffer is checked.
    std::size_t TouchedOutside(std::size_t begin, std::size_t end) const {
        std::size_t touched = 0;
        for (std::size_t i = 0; i < kBufferSize; ++i) {
            if ((i < begin || i >= end) && bytes[i] != kGuard) ++touched;
        }
        return touched;
    }
};

// The size of written does double duty: it is what gets compared, and it marks where the guard
// bytes must begin again.
struct Good {
    int32_t type;
    std::string text;
    Bytes written;
};

// The error is compared in full, so a change of wording in the host has to be made here as well.
struct Bad {
    int32_t type;
    std::string text;
    std::string error;
};

void ExpectWritten(const Good& c, std::size_t at = kAt) {
    // A failure is reported at a line of this helper, so the trace is what tells which row of a
    // table it came from.
    SCOPED_TRACE("type " + std::to_string(c.type) + " '" + c.text + "'");
    Guarded buffer;
    std::string error;
    // The ASSERT leaves this helper only; the caller's loop goes on with its next row.
    ASSERT_TRUE(WriteParamValue(c.type, buffer.bytes + at, c.text, &error)) << error;
    EXPECT_EQ(Bytes(buffer.bytes + at, buffer.bytes + at + c.written.size()), c.written);
    EXPECT_EQ(buffer.TouchedOutside(at, at + c.written.size()), 0u);
}

void ExpectRefused(const Bad& c) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " '" + c.text + "'");
    Guarded buffer;
    std::string error;
    EXPECT_FALSE(WriteParamValue(c.type, buffer.bytes + kAt, c.text, &error));
    EXPECT_EQ(error, c.error);
    // Even a value that is partly good must leave all 96 bytes as they were.
    EXPECT_EQ(buffer.TouchedOutside(0, 0), 0u);
}

TEST(HostParamValue, Text) {
    // 63 characters and the NUL fill the 64 bytes exactly; the 64 characters refused below would
    // need a 65th.
    const std::string longest(63, 'x');
    for (const Good& c : {
             Good{kParamString, "lamp1", TextOf("lamp1")},
             Good{kParamString, "", TextOf("")},
             Good{kParamString, " a = b, 1.5 ", TextOf(" a = b, 1.5 ")},
             Good{kParamString, longest, TextOf(longest)},  // all 64 bytes, not one more
         }) {
        ExpectWritten(c);
    }
    // The s suffix builds the string from the literal's full length; without it the text would end
    // at the NUL and arrive as a plain "a".
    for (const Bad& c : {
             Bad{kParamString, std::string(64, 'x'), "text longer than 63 characters"},
             Bad{kParamString, "a\0b"s, "text holds a NUL byte"},
         }) {
        ExpectRefused(c);
    }
}

TEST(HostParamValue, Int) {
    // Leading zeros do not switch to octal, and both ends of the 32-bit range are accepted.
    for (const Good& c : {
             Good{kParamInt, "0", Of<int32_t>({0})},
             Good{kParamInt, "-12", Of<int32_t>({-12})},
             Good{kParamInt, "+7", Of<int32_t>({7})},
             Good{kParamInt, "007", Of<int32_t>({7})},
             Good{kParamInt, "2147483647", Of<int32_t>({2147483647})},
             Good{kParamInt, "-2147483648", Of<int32_t>({std::numeric_limits<int32_t>::min()})},
         }) {
        ExpectWritten(c);
    }
    // Bad characters take precedence over size: twenty nines and an x are "not an integer", not
    // "out of range". A long text is quoted by its first 40 characters and dots, so the message
    // stays short.
    for (const Bad& c : {
             Bad{kParamInt, "12x", "'12x' is not an integer"},
             Bad{kParamInt, "", "'' is not an integer"},
             Bad{kParamInt, " 1", "' 1' is not an integer"},
             Bad{kParamInt, "1 ", "'1 ' is not an integer"},
             Bad{kParamInt, "1.5", "'1.5' is not an integer"},
             Bad{kParamInt, "0x10", "'0x10' is not an integer"},
             Bad{kParamInt, "+", "'+' is not an integer"},
             Bad{kParamInt, "+-1", "'+-1' is not an integer"},
             Bad{kParamInt, "--1", "'--1' is not an integer"},
             Bad{kParamInt, "2147483648",
                 "'2147483648' is out of range -2147483648 to 2147483647 for an integer"},
             Bad{kParamInt, "-2147483649",
                 "'-2147483649' is out of range -2147483648 to 2147483647 for an integer"},
             Bad{kParamInt, "99999999999999999999x", "'99999999999999999999x' is not an integer"},
             Bad{kParamInt, std::string(100, '9') + "x",
                 "'" + std::string(40, '9') + "...' is not an integer"},
         }) {
        ExpectRefused(c);
    }
}

TEST(HostParamValue, Float) {
    const float largest = std::numeric_limits<float>::max();
    // 1e-40 lies below the smallest normal float but can still be held as a subnormal, so it is
    // accepted. Infinity is accepted when spelled out, unlike a number too large for a float.
    for (const Good& c : {
             Good{kParamFloat, "300.00000", Of<float>({300.0f})},
             Good{kParamFloat, "-1.00000", Of<float>({-1.0f})},
             Good{kParamFloat, "+2.5", Of<float>({2.5f})},
             Good{kParamFloat, ".5", Of<float>({0.5f})},
             Good{kParamFloat, "5.", Of<float>({5.0f})},
             Good{kParamFloat, "1e3", Of<float>({1000.0f})},
             Good{kParamFloat, "-0", Of<float>({-0.0f})},
             Good{kParamFloat, "1e-40", Of<float>({1e-40f})},
             Good{kParamFloat, "inf", Of<float>({std::numeric_limits<float>::infinity()})},
             Good{kParamFloat, "-inf", Of<float>({-std::numeric_limits<float>::infinity()})},
             // The module's five-decimal text of the largest float.
             Good{kParamFloat, "340282346638528859811704183484516925440.00000", Of<float>({largest})},
         }) {
        ExpectWritten(c);
    }
    // NaN has many bit patterns, so these two are tested with isnan and not through the byte
    // comparison of ExpectWritten.
    for (const char* text : {"nan", "-nan"}) {
        float value = 0.0f;
        std::string error;
        EXPECT_TRUE(WriteParamValue(kParamFloat, &value, text, &error)) << text << ": " << error;
        EXPECT_TRUE(std::isnan(value)) << text;
    }
    // Out of range works in both directions: 1e39 exceeds the largest float, about 3.4e38, and
    // 1e-50 would vanish to zero, as the smallest subnormal is about 1.4e-45.
    for (const Bad& c : {
             Bad{kParamFloat, "1,5", "'1,5' is not a number"},
             Bad{kParamFloat, "", "'' is not a number"},
             Bad{kParamFloat, "1.0f", "'1.0f' is not a number"},
             Bad{kParamFloat, " 1", "' 1' is not a number"},
             Bad{kParamFloat, "1 ", "'1 ' is not a number"},
             Bad{kParamFloat, "0x1p3", "'0x1p3' is not a number"},
             Bad{kParamFloat, "+-1", "'+-1' is not a number"},
             Bad{kParamFloat, "1e", "'1e' is not a number"},
             Bad{kParamFloat, "1e39", "'1e39' is out of range for a float"},
             Bad{kParamFloat, "-3.5e38", "'-3.5e38' is out of range for a float"},
             Bad{kParamFloat, "1e-50", "'1e-50' is out of range for a float"},
         }) {
        ExpectRefused(c);
    }
}

TEST(HostParamValue, Color) {
    // The first number becomes the highest byte: 255 128 0 64 is FF 80 00 40, thus 0xFF800040.
    // Short hex fills from the low end, so 0xabcDEF has an alpha of 0.
    for (const Good& c : {
             Good{kParamColor, "255 255 255 255", Of<uint32_t>({0xFFFFFFFFu})},
             Good{kParamColor, "255 128 0 64", Of<uint32_t>({0xFF800040u})},
             Good{kParamColor, "0 0 0 0", Of<uint32_t>({0u})},
             Good{kParamColor, "1  2\t3   4", Of<uint32_t>({0x01020304u})},
             Good{kParamColor, "0xFF800040", Of<uint32_t>({0xFF800040u})},
             Good{kParamColor, "0X1", Of<uint32_t>({1u})},
             Good{kParamColor, "0xabcDEF", Of<uint32_t>({0x00ABCDEFu})},
             Good{kParamColor, "0x00000000", Of<uint32_t>({0u})},
         }) {
        ExpectWritten(c);
    }
    // The 0x prefix decides which of the two messages applies. 4294967295 would fit in 32 bits,
    // but without the prefix it is one number where four are expected.
    const std::string notDecimal =
        " is not a color: expected A R G B, four numbers 0 to 255, or 0xAARRGGBB";
    const std::string notHex = " is not a color: expected 0xAARRGGBB with 1 to 8 hex digits";
    // With four parts present, the message names the faulty part alone; with a wrong count it
    // quotes the whole text.
    for (const Bad& c : {
             Bad{kParamColor, "256 0 0 0", "'256' is out of range 0 to 255 for a color byte"},
             Bad{kParamColor, "0 0 0 -1", "'-1' is out of range 0 to 255 for a color byte"},
             Bad{kParamColor, "0 99999999999 0 0",
                 "'99999999999' is out of range 0 to 255 for a color byte"},
             Bad{kParamColor, "0 0 0 1.5", "'1.5' is not an integer"},
             Bad{kParamColor, "1 2 3", "'1 2 3'" + notDecimal},
             Bad{kParamColor, "1 2 3 4 5", "'1 2 3 4 5'" + notDecimal},
             Bad{kParamColor, "", "''" + notDecimal},
             Bad{kParamColor, "4294967295", "'4294967295'" + notDecimal},
             Bad{kParamColor, "0x", "'0x'" + notHex},
             Bad{kParamColor, "0x123456789", "'0x123456789'" + notHex},
             Bad{kParamColor, "0xFFG", "'0xFFG'" + notHex},
             Bad{kParamColor, "0x-1", "'0x-1'" + notHex},
             Bad{kParamColor, "0x 1", "'0x 1'" + notHex},
         }) {
        ExpectRefused(c);
    }
}

TEST(HostParamValue, Lists) {
    // Blanks around a list are ignored, while a single int or float refuses them. Tabs and runs of
    // blanks separate like one blank.
    for (const Good& c : {
             Good{kParamFloat2, "1.00 0.50", Of<float>({1.0f, 0.5f})},
             Good{kParamFloat3, "1.00 0.50 -2.00", Of<float>({1.0f, 0.5f, -2.0f})},
             Good{kParamFloat4, "1 2 3 4", Of<float>({1, 2, 3, 4})},
             Good{kParamFloat5, "1\t2  3 4 5e1", Of<float>({1, 2, 3, 4, 50})},
             Good{kParamInt2, "7 -3", Of<int32_t>({7, -3})},
             Good{kParamInt2, " 7 -3 ", Of<int32_t>({7, -3})},
             Good{kParamInt3, "1 2 3", Of<int32_t>({1, 2, 3})},
             Good{kParamInt4, "1 2 3 4", Of<int32_t>({1, 2, 3, 4})},
             Good{kParamInt5, "1 2 3 4 -2147483648",
                  Of<int32_t>({1, 2, 3, 4, std::numeric_limits<int32_t>::min()})},
         }) {
        ExpectWritten(c);
    }
    // The count is checked before the numbers: "1,0 2,0" is reported as 2 numbers found, not as a
    // bad '1,0'.
    for (const Bad& c : {
             Bad{kParamFloat3, "1 2", "expected 3 numbers separated by blanks, found 2"},
             Bad{kParamFloat3, "1 2 3 4", "expected 3 numbers separated by blanks, found 4"},
             Bad{kParamFloat2, "", "expected 2 numbers separated by blanks, found 0"},
             Bad{kParamInt5, "1 2 3 4 5 6", "expected 5 numbers separated by blanks, found 6"},
             Bad{kParamFloat4, "1,0 2,0", "expected 4 numbers separated by blanks, found 2"},
             // The good numbers before a bad one must not be stored either.
             Bad{kParamFloat3, "1 2 x", "'x' is not a number"},
             Bad{kParamFloat5, "1 2 3 4 1e39", "'1e39' is out of range for a float"},
             Bad{kParamInt2, "1 2.5", "'2.5' is not an integer"},
             Bad{kParamInt3, "1 2 2147483648",
                 "'2147483648' is out of range -2147483648 to 2147483647 for an integer"},
         }) {
        ExpectRefused(c);
    }
}

// The buffer is aligned to 8, so offsets 1 and 3 are odd addresses, where storing through an
// int32_t or float pointer would be undefined behaviour.
TEST(HostParamValue, WritesToUnalignedFields) {
    ExpectWritten(Good{kParamInt, "5", Of<int32_t>({5})}, 1);
    ExpectWritten(Good{kParamFloat3, "1 2 3", Of<float>({1, 2, 3})}, 3);
}

TEST(HostParamValue, RefusesTypesItCannotWriteAndMissingValues) {
    Guarded buffer;
    // The type is judged before the address: with a null pointer the message is still the one
    // about the type.
    for (int32_t type : {kParamNoText, kParamCustom, 0, -1, 15, 1000}) {
        std::string error;
        EXPECT_FALSE(WriteParamValue(type, buffer.bytes, "1", &error));
        EXPECT_EQ(error, "the host cannot write a value of type " + std::to_string(type));
        EXPECT_FALSE(WriteParamValue(type, nullptr, "1", &error));
        EXPECT_EQ(error, "the host cannot write a value of type " + std::to_string(type));
    }
    EXPECT_EQ(buffer.TouchedOutside(0, 0), 0u);
    // Stepping through the codes relies on kParamString to kParamInt5 being consecutive writable
    // types. The text suits few of them, as "1 2 3 4 5" is no integer, so the message also shows
    // that the missing address is noticed before the text is parsed.
    for (int32_t type = kParamString; type <= kParamInt5; ++type) {
        std::string error;
        EXPECT_FALSE(WriteParamValue(type, nullptr, "1 2 3 4 5", &error)) << type;
        EXPECT_EQ(error, "the parameter has no value to write to") << type;
    }
    // The error pointer is optional: a refusal without one still returns false.
    EXPECT_FALSE(WriteParamValue(kParamInt, buffer.bytes, "x", nullptr));
}

}  // namespace
