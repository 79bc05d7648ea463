// Locale-free number reading shared by the map and parameter readers.
#include "common/NumberText.h"

#include <charconv>
#include <system_error>

namespace vekHost {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// from_chars takes no '+'; accept one, but never as a second sign ("+-1").
bool StripPlus(std::string_view* text) {
    if (text->empty() || text->front() != '+') return true;
    text->remove_prefix(1);
    // A lone "+" is refused here. Without the '-' test, from_chars would accept the "-1" left over
    // from "+-1".
    return !text->empty() && text->front() != '+' && text->front() != '-';
}

NumberStatus Classify(std::string_view text, std::from_chars_result result) {
    // The end pointer is tested before the range: for "99999999999x" from_chars reports out of
    // range but stops at the 'x', so the text counts as malformed. Empty text is an invalid
    // argument and malformed too.
    if (result.ec == std::errc::invalid_argument || result.ptr != text.data() + text.size()) {
        return NumberStatus::kMalformed;
    }
    if (result.ec == std::errc::result_out_of_range) return NumberStatus::kOutOfRange;
    return NumberStatus::kOk;
}

}  // namespace

NumberStatus ParseInt32Text(std::string_view text, int32_t* out) {
    if (!StripPlus(&text)) return NumberStatus::kMalformed;
    int32_t number = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    NumberStatus status = Classify(text, result);
    // For "12x" from_chars has already stored 12 in number; going through the local keeps that
    // from reaching *out.
    if (status == NumberStatus::kOk) *out = number;
    return status;
}

NumberStatus ParseFloatText(std::string_view text, float* out) {
    if (!StripPlus(&text)) return NumberStatus::kMalformed;
    float number = 0.0f;
    auto result =
        std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::general);
    NumberStatus status = Classify(text, result);
    if (status == NumberStatus::kOk) *out = number;
    return status;
}

std::size_t SplitBlankFields(std::string_view text, std::string_view* fields,
                             std::size_t capacity) {
    std::size_t count = 0;
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        while (i < size && IsBlank(text[i])) ++i;
        // Blanks at the end bring the scan here; without the break, "1 2 " would count a third,
        // empty field.
        if (i == size) break;
        std::size_t start = i;
        while (i < size && !IsBlank(text[i])) ++i;
        // Fields beyond capacity are counted but not stored: "1 2 3 4" with capacity 3 fills three
        // and returns 4, so a caller must not index fields by the result unchecked. The stored
        // views point into text's bytes and last only as long as they do.
        if (count < capacity) fields[count] = text.substr(start, i - start);
        ++count;
    }
    return count;
}

}  // namespace vekHost
