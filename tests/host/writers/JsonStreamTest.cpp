// The stream writes what nlohmann's dump(2) writes for the same document,
// byte for byte: the report's readers saw that layout before the stream
// wrote its values itself.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "writers/JsonStream.h"

namespace {

using vekHost::JsonStream;
using Json = JsonStream::Json;

std::string Dumped(const Json& value) {
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Random bytes biased towards what breaks a decoder: UTF-8 leads and
// continuations, control bytes, quotes and backslashes.
std::string RandomBytes(std::mt19937& random) {
    static const unsigned char kInteresting[] = {0x00, 0x01, 0x1F, '"',  '\\', 0x7F, 0x80, 0xBF,
                                                 0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4,
                                                 0xF5, 0xFF, 0xA0, 0x9F, 0x8F, 0x90};
    std::string text(random() % 12, '\0');
    for (char& c : text) {
        const unsigned pick = random() % 3;
        c = static_cast<char>(pick == 0   ? kInteresting[random() % sizeof kInteresting]
                              : pick == 1 ? 'a' + random() % 26
                                          : random() % 256);
    }
    return text;
}

TEST(HostJsonStream, StringsAreEscapedAndRepairedAsNlohmannDoesIt) {
    std::mt19937 random(19);
    for (int round = 0; round < 200000; ++round) {
        const std::string text = RandomBytes(random);
        std::string ours;
        vekHost::AppendJsonString(&ours, text);
        ASSERT_EQ(ours + "\n", Dumped(Json(text))) << testing::PrintToString(text);
    }
}

// The document of one number, through Float or Double.
template <typename Number>
std::string Streamed(Number number) {
    std::string text;
    JsonStream json(&text);
    if constexpr (sizeof(Number) == sizeof(float))
        json.Float(number);
    else
        json.Double(number);
    json.Finish();
    return text;
}

// Numbers of random bit patterns, NaNs and infinities among them.
template <typename Bits, typename Number>
void AddRandomBits(std::vector<Number>* numbers, unsigned seed) {
    static_assert(sizeof(Bits) == sizeof(Number));
    std::mt19937_64 random(seed);
    for (int i = 0; i < 300000; ++i) {
        const auto bits = static_cast<Bits>(random());
        Number number{};
        std::memcpy(&number, &bits, sizeof number);
        numbers->push_back(number);
    }
}

// nlohmann's own digits are not always the shortest, nor the nearest,
// that read back (it writes 1.4757395e+20 as 1.4757395000000001e+20); the
// stream's, from std::to_chars, are. So the stream writes what nlohmann
// writes, or, in the same layout (plain digits with a point, or one digit
// and an exponent of a sign and two digits or three), no more digits of
// the same value.
testing::AssertionResult SameOrShorterDigits(const std::string& ours, const std::string& theirs) {
    if (ours == theirs) return testing::AssertionSuccess();
    static const std::regex kPlain("-?[0-9]+\\.[0-9]+\n");
    static const std::regex kExponent("-?[0-9](\\.[0-9]+)?e[-+][0-9]{2,3}\n");
    const auto value = [](const std::string& text) {
        double number = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        return number;
    };
    const bool plain = std::regex_match(theirs, kPlain);
    if (std::regex_match(ours, plain ? kPlain : kExponent) && ours.size() <= theirs.size() &&
        value(ours) == value(theirs))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << ours << " where nlohmann writes " << theirs;
}

// The report's floats: the float's shortest text read as a double, then
// written as nlohmann writes that double.
std::string ReferenceFloat(float number) {
    if (!std::isfinite(number)) return "null";
    char digits[64];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    double widened = 0.0;
    std::from_chars(digits, end, widened);
    return Json(widened).dump();
}

TEST(HostJsonStream, FloatsAreWrittenAsTheirShortestTextReadAsADouble) {
    std::vector<float> floats = {0.0f,
                                 -0.0f,
                                 0.1f,
                                 -2930.4f,
                                 29.7f,
                                 1.0f,
                                 1e-5f,
                                 1e-4f,
                                 1e15f,
                                 1e16f,
                                 123456789.0f,
                                 3.4028235e38f,
                                 1.17549435e-38f,
                                 1e-45f,
                                 std::numeric_limits<float>::infinity(),
                                 std::nanf("")};
    // Floats whose shortest text is their exact value, as an editor's grid
    // gives them, take a path of their own: eighths, whole numbers, powers
    // of two, and large and tiny numbers past the layout's switches.
    for (int i = -200000; i <= 200000; i += 7) {
        floats.push_back(static_cast<float>(i) / 8.0f);
        floats.push_back(static_cast<float>(i) * 1024.0f);
    }
    for (int e = -149; e <= 127; ++e) floats.push_back(std::ldexp(1.0f, e));
    for (float big = 1.0f; std::isfinite(big); big *= 10.0f) floats.push_back(big);
    AddRandomBits<uint32_t>(&floats, 7);
    for (const float number : floats)
        ASSERT_TRUE(SameOrShorterDigits(Streamed(number), ReferenceFloat(number) + "\n")) << number;
}

// Doubles from std::to_chars's shortest digits, laid out as nlohmann lays
// them out: around each switch between plain digits and the exponent
// form, at the ends of the range, and over random bit patterns.
TEST(HostJsonStream, DoublesAreWrittenAsNlohmannWritesThem) {
    std::vector<double> doubles = {0.0,
                                   -0.0,
                                   0.1,
                                   -2.5,
                                   3.0,
                                   1e-5,
                                   1.5e-5,
                                   1e-4,
                                   0.00012345,
                                   1e15,
                                   999999999999999.0,
                                   1e16,
                                   123456789012345.6,
                                   1.5e16,
                                   1e21,
                                   1e100,
                                   1e-100,
                                   5e-324,
                                   2.2250738585072014e-308,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::infinity(),
                                   std::nan("")};
    for (double ten = 1e-10; ten < 1e20; ten *= 10.0) {
        doubles.push_back(ten);
        doubles.push_back(-ten * 1.25);
    }
    AddRandomBits<uint64_t>(&doubles, 11);
    for (const double number : doubles)
        ASSERT_TRUE(SameOrShorterDigits(
            Streamed(number), Dumped(std::isfinite(number) ? Json(number) : Json(nullptr))))
            << number;
}

// Containers, empty and nested, keys and every kind of value, and a text
// larger than the stream's buffer, against the same document as one tree.
TEST(HostJsonStream, LayoutIsDumpTwo) {
    const std::string large(3u << 20, 'x');
    std::string text;
    {
        JsonStream json(&text);
        json.BeginObject();
        json.Key("empty object");
        json.BeginObject();
        json.EndObject();
        json.Key("empty list");
        json.BeginArray();
        json.EndArray();
        json.Key("values");
        json.BeginArray();
        json.Signed(-7);
        json.Unsigned(UINT64_MAX);
        json.Bool(true);
        json.Bool(false);
        json.Null();
        json.Double(0.5);
        json.Float(std::numeric_limits<float>::quiet_NaN());
        json.Text("a\n\"b\"");
        json.BeginObject();
        json.Key("deep");
        json.BeginArray();
        json.Text(large);
        json.EndArray();
        json.EndObject();
        json.Value(Json{{"tree", Json::array({1, 2})}});
        json.EndArray();
        json.EndObject();
        EXPECT_TRUE(json.Finish());
    }
    const Json tree = {{"empty object", Json::object()},
                       {"empty list", Json::array()},
                       {"values", Json::array({-7, UINT64_MAX, true, false, nullptr, 0.5, nullptr,
                                               "a\n\"b\"", Json{{"deep", Json::array({large})}},
                                               Json{{"tree", Json::array({1, 2})}}})}};
    EXPECT_EQ(text, Dumped(tree));
}

// The script layout: no blanks, several documents with verbatim text
// around them given to the sink in order, a verbatim piece larger than the
// buffer passed on whole, and no text able to close the <script> element.
TEST(HostJsonStream, ScriptLayoutIsCompactAndSafeInsideAScriptElement) {
    const std::string large(3u << 20, 'b');
    std::string page;
    std::size_t pieces = 0;
    {
        JsonStream json(
            [&](std::string_view piece) {
                page += piece;
                ++pieces;
            },
            vekHost::JsonLayout::kScript);
        json.Verbatim("<script>");
        json.BeginObject();
        json.PlainKey("list");
        json.BeginArray();
        json.Signed(-1);
        json.ShortFloat(3.0f);
        json.ShortFloat(0.1f);
        json.ShortFloat(std::numeric_limits<float>::infinity());
        json.Text("</script><b>&\x7F\b\"\\\n\xFF");
        json.EndArray();
        json.Key("empty");
        json.BeginObject();
        json.EndObject();
        json.BoolField("done", true);
        json.EndObject();
        json.Verbatim("</script>");
        json.Verbatim(large);
        json.BeginArray();
        json.EndArray();
        EXPECT_TRUE(json.Finish());
    }
    EXPECT_GE(pieces, 2u);
    EXPECT_EQ(page,
              "<script>{\"list\":[-1,3,0.1,null,\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026"
              "\\u007f\\u0008\\\"\\\\\\n\xEF\xBF\xBD\"],\"empty\":{},\"done\":true}</script>" +
                  large + "[]");
}

TEST(HostJsonStream, ScriptStringsReadBackAsTheRepairedText) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const std::string text = RandomBytes(random);
        std::string written(vekHost::jsonText::MostStringBytes(text), '\0');
        written.resize(static_cast<std::size_t>(
            vekHost::jsonText::WriteScriptString(written.data(), text) - written.data()));
        for (const char c : written) {
            const auto byte = static_cast<unsigned char>(c);
            ASSERT_TRUE(byte >= 0x20 && byte != 0x7F && c != '<' && c != '>' && c != '&')
                << written;
        }
        const Json repaired =
            Json::parse(Json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        ASSERT_EQ(Json::parse(written), repaired) << written;
    }
}

}  // namespace
