// vekParam: construction and the value text of every type code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "StandInFixture.h"
#include "platform/vekPlatformFaults.h"
#include "vekQModule.h"

namespace {

// Builds vekParam records over local values and compares the text that FormatValue writes for each
// type code. Most tests go through Render, which formats into an oversized, marked buffer and also
// checks that the write stays within the size callers provide. A record points at its value
// instead of copying it, so a test can change the value and render again. The remaining tests
// cover the name field and the heap factories.
class ParamTest : public StandInTest {};

// Renders a record into a buffer that held garbage before.
std::string Render(vekParam& param) {
    // The 16 extra bytes are a guard zone that shows any write past the promised size.
    char text[VEK_VALUE_TEXT_SIZE + 16];
    // With no zero byte in the buffer beforehand, FormatValue has to write the terminator itself,
    // even for an empty text.
    std::memset(text, 'Q', sizeof text);
    param.FormatValue(text);
    // Strictly less, so that the terminator fits in the size as well.
    EXPECT_LT(std::strlen(text), VEK_VALUE_TEXT_SIZE);
    // Nothing past the VEK_VALUE_TEXT_SIZE bytes callers give is touched.
    for (std::size_t i = VEK_VALUE_TEXT_SIZE; i < sizeof text; ++i) EXPECT_EQ(text[i], 'Q');
    return text;
}

TEST_F(ParamTest, ScalarCodes) {
    struct Row {
        const char* what;
        float number;
        const char* text;
    } floats[] = {
        {"whole", 300.0f, "300.00000"},
        {"negative", -1.0f, "-1.00000"},
        {"rounds to five decimals", 0.123456f, "0.12346"},
        {"largest float, whole", std::numeric_limits<float>::max(),
         "340282346638528859811704183484516925440.00000"},
        {"infinity", std::numeric_limits<float>::infinity(), "inf"},
    };
    for (auto& row : floats) {
        SCOPED_TRACE(row.what);
        float value = row.number;
        vekParam param("f", &value, -1);
        // The constructor without a type code picks it from the pointer's type: float* gives
        // PARAM_FLOAT, int32_t* gives PARAM_INT.
        EXPECT_EQ(param.type, PARAM_FLOAT);
        EXPECT_EQ(Render(param), row.text);
    }

    int32_t number = -5;
    vekParam integer("i", &number, -1);
    EXPECT_EQ(integer.type, PARAM_INT);
    EXPECT_EQ(Render(integer), "-5");
    // The same record now renders the new number, since it reads through its pointer.
    number = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(Render(integer), "-2147483648");
}

TEST_F(ParamTest, ColorRendersFourBytesFromAlphaToBlue) {
    struct Row {
        uint32_t color;
        const char* text;
    } rows[] = {
        {0xFFFFFFFFu, "255 255 255 255"},
        {0xFF804020u, "255 128 64 32"},
        {0u, "0 0 0 0"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.text);
        uint32_t color = row.color;
        // An unsigned pointer selects the color code, where a signed one would select the integer
        // code. The bytes are printed from the highest down: 0xFF804020 splits into FF, 80, 40 and
        // 20, giving 255 128 64 32.
        vekParam param("c", &color, -1);
        EXPECT_EQ(param.type, PARAM_COLOR);
        EXPECT_EQ(Render(param), row.text);
    }
}

TEST_F(ParamTest, VectorsSeparateElementsBySingleBlanks) {
    float floats[5] = {1.0f, 0.5f, -2.0f, 4.0f, 5.25f};
    int32_t ints[5] = {7, -3, 3, 4, 5};
    struct Row {
        int32_t type;
        void* value;
        const char* text;
    } rows[] = {
        {PARAM_FLOAT2, floats, "1.00 0.50"},
        {PARAM_FLOAT3, floats, "1.00 0.50 -2.00"},
        {PARAM_FLOAT4, floats, "1.00 0.50 -2.00 4.00"},
        {PARAM_FLOAT5, floats, "1.00 0.50 -2.00 4.00 5.25"},
        {PARAM_INT2, ints, "7 -3"},
        {PARAM_INT3, ints, "7 -3 3"},
        {PARAM_INT4, ints, "7 -3 3 4"},
        {PARAM_INT5, ints, "7 -3 3 4 5"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.text);
        // The type is passed explicitly because a float* alone would mean a single float. The code
        // also sets how many elements are read: PARAM_FLOAT2 takes the first two of the five.
        // Vector floats carry two decimals, scalar ones five.
        vekParam param("v", row.type, row.value, -1);
        EXPECT_EQ(Render(param), row.text);
    }
}

TEST_F(ParamTest, VectorElementsOfAnyMagnitudeRenderWhole) {
    const float big = -std::numeric_limits<float>::max();
    float floats[5] = {big, big, big, big, big};
    vekParam floatParam("v", PARAM_FLOAT5, floats, -1);
    std::string one = "-340282346638528859811704183484516925440.00";
    // Each element takes 43 characters (sign, 39 digits, point, two decimals), so five of them
    // with four blanks make 219, which must fit uncut.
    EXPECT_EQ(Render(floatParam), one + " " + one + " " + one + " " + one + " " + one);

    int32_t ints[5] = {std::numeric_limits<int32_t>::min(), -1000000000, 2147483647, 0, -1};
    vekParam intParam("v", PARAM_INT5, ints, -1);
    EXPECT_EQ(Render(intParam), "-2147483648 -1000000000 2147483647 0 -1");
}

TEST_F(ParamTest, StringIsItsTextCutTo255Characters) {
    char empty[VEK_PARAM_TEXT_SIZE] = "";
    vekParam emptyParam("s", empty, -1);
    EXPECT_EQ(emptyParam.type, PARAM_STRING);
    EXPECT_EQ(Render(emptyParam), "");

    std::string longText(400, 'w');
    vekParam longParam("s", &longText[0], -1);
    // The 400 characters are cut to leave room for the terminator.
    EXPECT_EQ(Render(longParam), std::string(VEK_VALUE_TEXT_SIZE - 1, 'w'));
}

TEST_F(ParamTest, CodesWithoutTextRenderEmpty) {
    int32_t value = 12;
    for (int32_t type : {13, 0, 15, -1, 1000}) {
        SCOPED_TRACE(type);
        vekParam param("n", type, &value, -1);
        // The value 12 must not appear: for these codes the result is an empty, terminated text.
        EXPECT_EQ(Render(param), "");
    }
}

// WritesNothing leaves its arguments here for the test to read, since its signature has no room
// for a context pointer.
int customCalls = 0;
void* customValue = nullptr;
int customMode = 0;

// Returns 0 and leaves the text alone; the record must still render as an empty string.
int WritesNothing(char* /*text*/, void* value, int mode) {
    ++customCalls;
    customValue = value;
    customMode = mode;
    return 0;
}
int WritesHex(char* text, void* value, int /*mode*/) {
    // Pads to eight digits, so 0xABCD becomes #0000ABCD.
    std::snprintf(text, 64, "#%08X", *static_cast<uint32_t*>(value));
    return 1;
}
int WritesTooMuch(char* text, void* /*value*/, int /*mode*/) {
    // Writes 1001 bytes with the terminator. FormatValue must therefore give the routine a larger
    // buffer of its own and cut the result, or the guard bytes in Render would be overwritten.
    std::memset(text, 'x', 1000);
    text[1000] = '\0';
    return 1;
}

TEST_F(ParamTest, CustomCodeCallsTheRoutineInExtra) {
    uint32_t value = 0xABCDu;
    // For PARAM_CUSTOM, extra carries the routine's address as an integer.
    vekParam silent("c", PARAM_CUSTOM, &value, reinterpret_cast<intptr_t>(&WritesNothing));
    EXPECT_EQ(Render(silent), "");
    EXPECT_EQ(customCalls, 1);
    EXPECT_EQ(customValue, &value);
    // FormatValue passes 2 as the mode.
    EXPECT_EQ(customMode, 2);

    vekParam hex("c", PARAM_CUSTOM, &value, reinterpret_cast<intptr_t>(&WritesHex));
    EXPECT_EQ(Render(hex), "#0000ABCD");

    vekParam chatty("c", PARAM_CUSTOM, &value, reinterpret_cast<intptr_t>(&WritesTooMuch));
    EXPECT_EQ(Render(chatty), std::string(VEK_VALUE_TEXT_SIZE - 1, 'x'));

    // An extra of -1 means there is no routine, and it must not be called as an address.
    vekParam none("c", PARAM_CUSTOM, &value, -1);
    EXPECT_EQ(Render(none), "");
}

TEST_F(ParamTest, NamesAreCutToTheFieldAndTerminated) {
    int32_t value = 0;
    std::string fits(VEK_NAME_SIZE - 1, 'a');
    vekParam exact(fits.c_str(), &value, -1);
    // The longest name that fits is kept whole, with its terminator in the last byte.
    EXPECT_EQ(std::string(exact.name), fits);

    std::string tooLong(200, 'b');
    vekParam cut(tooLong.c_str(), &value, -1);
    EXPECT_EQ(std::string(cut.name), std::string(VEK_NAME_SIZE - 1, 'b'));
    // Neighboring fields keep their values, so the long name did not run over them.
    EXPECT_EQ(cut.value, &value);
    EXPECT_EQ(cut.extra, -1);
}

TEST_F(ParamTest, HeapFactoriesReturnNullWithoutReportingWhenTheHeapIsFull) {
    int32_t number = 1;
    uint32_t color = 2;
    vekPlatformFaults::FailHeapAllocation(1);
    EXPECT_EQ(NewIntParam("render", &number, -1), nullptr);
    // Each refusal is used up by one request, so it is set again for the second factory.
    vekPlatformFaults::FailHeapAllocation(1);
    EXPECT_EQ(NewColorParam("color", &color, -1), nullptr);
    // These factories use the ordinary heap, so the leak tracker hears nothing, not even of a
    // failure.
    EXPECT_TRUE(nyJournal::Entries().empty());

    vekParam* made = NewColorParam("color", &color, -1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, PARAM_COLOR);
    EXPECT_STREQ(made->name, "color");
    delete made;
}

}  // namespace
