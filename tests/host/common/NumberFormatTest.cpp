// The report's number texts, above all the float texts' quick way for
// whole numbers, which must give exactly what to_chars gives.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/NumberFormat.h"

namespace {

std::string ToChars(float number) {
    char digits[64];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

TEST(NumberFormat, FloatTextOfWholeNumbersIsToCharsText) {
    // Every whole number of the small range, then steps through the rest of
    // the exact range; both signs, and either side of the powers of ten
    // where the exponent form starts to win.
    auto expectSame = [](float number) {
        ASSERT_EQ(vekHost::FloatText(number), ToChars(number)) << number;
        ASSERT_EQ(vekHost::FloatText(-number), ToChars(-number)) << -number;
    };
    for (int32_t whole = 0; whole <= 300000; ++whole) expectSame(static_cast<float>(whole));
    for (int32_t whole = 300000; whole <= (1 << 24) + 64; whole += 997)
        expectSame(static_cast<float>(whole));
    for (float power = 1.0f; power < 1e9f; power *= 10.0f)
        for (float near : {power - 1.0f, power, power + 1.0f, 12.0f * power, 120.0f * power})
            expectSame(near);
}

TEST(NumberFormat, FloatTextOfOtherNumbersIsToCharsText) {
    for (float number :
         {0.5f, -0.0f, 3891.875f, -2929.125f, 1e-7f, 1e30f, 16777217.0f,
          std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
          std::numeric_limits<float>::infinity()})
        EXPECT_EQ(vekHost::FloatText(number), ToChars(number)) << number;
    EXPECT_EQ(vekHost::FloatText(-0.0f), "-0");
    EXPECT_EQ(vekHost::FloatText(std::nanf("")), "nan");
    EXPECT_EQ(vekHost::FloatText(-std::nanf("")), "nan");
}

TEST(NumberFormat, AppendedTextsFollowWhatIsThere) {
    std::string text = "at ";
    vekHost::AppendVectorText(&text, D3DXVECTOR3{1.0f, -0.5f, 1e6f});
    text += ", ";
    vekHost::AppendHex32Text(&text, 0xC08040u);
    text += ", ";
    vekHost::AppendAddressText(&text, nullptr);
    EXPECT_EQ(text, "at 1 -0.5 1e+06, 0x00C08040, null");
    EXPECT_EQ(vekHost::AddressText(reinterpret_cast<const void*>(0xABCu)), "0xABC");
    EXPECT_EQ(vekHost::IntText(-42), "-42");
}

}  // namespace
