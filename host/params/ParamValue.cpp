// Parameter values from text: parse everything first, then store, so that a
// bad text never leaves a value half written.
#include "params/ParamValue.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>

#include "common/NumberText.h"
#include "common/QuotedExcerpt.h"

namespace vekHost {

namespace {

constexpr int kMaxListCount = 5;

// Values may be long; a message quotes only their start.
void AppendQuoted(std::string* out, std::string_view text) { AppendQuotedExcerpt(out, text, '\''); }

void AppendNumber(std::string* out, long long number) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out->append(digits, end);
}

// Appends rather than assigns, which relies on message arriving empty: WriteParamValue starts with
// a fresh one, and the first complaint ends the parse.
bool Complain(std::string* message, std::string_view text, std::string_view complaint) {
    AppendQuoted(message, text);
    *message += complaint;
    return false;
}

bool ReadInt(std::string_view text, int32_t* out, std::string* message) {
    switch (ParseInt32Text(text, out)) {
    case NumberStatus::kOk: return true;
    case NumberStatus::kOutOfRange:
        return Complain(message, text, " is out of range -2147483648 to 2147483647 for an integer");
    default: return Complain(message, text, " is not an integer");
    }
}

bool ReadFloat(std::string_view text, float* out, std::string* message, FloatTexts accepted) {
    float number = 0.0f;
    switch (ParseFloatText(text, &number)) {
    case NumberStatus::kOk:
        // No light can be made of them, as no position of an origin can.
        if (accepted == FloatTexts::kFiniteOnly && !std::isfinite(number))
            return Complain(message, text, " is not a finite number");
        *out = number;
        return true;
    case NumberStatus::kOutOfRange: return Complain(message, text, " is out of range for a float");
    default: return Complain(message, text, " is not a number");
    }
}

bool ReadHexColor(std::string_view text, uint32_t* out, std::string* message) {
    std::string_view digits = text.substr(2);
    uint32_t color = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), color, 16);
    if (digits.empty() || digits.size() > 8 || result.ec != std::errc() ||
        result.ptr != digits.data() + digits.size()) {
        return Complain(message, text,
                        " is not a color: expected 0xAARRGGBB with 1 to 8 hex digits");
    }
    *out = color;
    return true;
}

bool ReadColor(std::string_view text, uint32_t* out, std::string* message) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return ReadHexColor(text, out, message);
    }
    std::string_view fields[4];
    if (SplitBlankFields(text, fields, 4) != 4) {
        return Complain(message, text,
                        " is not a color: expected A R G B, four numbers 0 to 255, or 0xAARRGGBB");
    }
    uint32_t color = 0;
    for (std::string_view field : fields) {
        int32_t byte = 0;
        NumberStatus status = ParseInt32Text(field, &byte);
        if (status == NumberStatus::kMalformed)
            return Complain(message, field, " is not an integer");
        if (status == NumberStatus::kOutOfRange || byte < 0 || byte > 255) {
            return Complain(message, field, " is out of range 0 to 255 for a color byte");
        }
        color = (color << 8) | static_cast<uint32_t>(byte);
    }
    *out = color;
    return true;
}

// Fills out element by element, so a bad third field leaves the first two already stored there:
// callers must pass scratch space, not the parameter itself. count must not exceed kMaxListCount,
// the size of fields.
template <typename T, typename ReadOne>
bool ReadList(std::string_view text, int count, T* out, std::string* message, ReadOne readOne) {
    std::string_view fields[kMaxListCount];
    std::size_t found = SplitBlankFields(text, fields, kMaxListCount);
    if (found != static_cast<std::size_t>(count)) {
        *message = "expected ";
        AppendNumber(message, count);
        *message += " numbers separated by blanks, found ";
        AppendNumber(message, static_cast<long long>(found));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!readOne(fields[i], &out[i], message)) return false;
    }
    return true;
}

template <typename T>
void Store(void* value, const T* elements, int count) {
    // The record's value is a field of the module, whose alignment the
    // host cannot vouch for.
    std::memcpy(value, elements, sizeof(T) * static_cast<std::size_t>(count));
}

bool Write(int32_t type, void* value, std::string_view text, std::string* message,
           FloatTexts floats) {
    if (type < PARAM_STRING || type > PARAM_INT5) {
        *message = "the host cannot write a value of type ";
        AppendNumber(message, type);
        return false;
    }
    if (value == nullptr) {
        *message = "the parameter has no value to write to";
        return false;
    }
    switch (type) {
    case PARAM_STRING:
        static_assert(VEK_PARAM_TEXT_SIZE == 64, "the message states the limit");
        if (text.size() > VEK_PARAM_TEXT_SIZE - 1) {
            *message = "text longer than 63 characters";
            return false;
        }
        if (text.find('\0') != std::string_view::npos) {
            *message = "text holds a NUL byte";
            return false;
        }
        std::memcpy(value, text.data(), text.size());
        static_cast<char*>(value)[text.size()] = '\0';
        return true;
    case PARAM_INT: {
        int32_t number = 0;
        if (!ReadInt(text, &number, message)) return false;
        Store(value, &number, 1);
        return true;
    }
    case PARAM_FLOAT: {
        float number = 0.0f;
        if (!ReadFloat(text, &number, message, floats)) return false;
        Store(value, &number, 1);
        return true;
    }
    case PARAM_COLOR: {
        uint32_t color = 0;
        if (!ReadColor(text, &color, message)) return false;
        Store(value, &color, 1);
        return true;
    }
    case PARAM_FLOAT2:
    case PARAM_FLOAT3:
    case PARAM_FLOAT4:
    case PARAM_FLOAT5: {
        const int count = type - PARAM_FLOAT2 + 2;
        float numbers[kMaxListCount];
        const auto readOne = [floats](std::string_view field, float* out, std::string* why) {
            return ReadFloat(field, out, why, floats);
        };
        if (!ReadList<float>(text, count, numbers, message, readOne)) return false;
        Store(value, numbers, count);
        return true;
    }
    default: {  // PARAM_INT2 to PARAM_INT5
        const int count = type - PARAM_INT2 + 2;
        int32_t numbers[kMaxListCount];
        if (!ReadList<int32_t>(text, count, numbers, message, ReadInt)) return false;
        Store(value, numbers, count);
        return true;
    }
    }
}

}  // namespace

// The message is built in a local string and swapped in on failure, so *error keeps its old
// contents on success.
bool WriteParamValue(int32_t type, void* value, std::string_view text, std::string* error,
                     FloatTexts floats) noexcept {
    try {
        std::string message;
        if (Write(type, value, text, &message, floats)) return true;
        if (error != nullptr) error->swap(message);
        return false;
    } catch (const std::exception&) {
        // Only the message can fail to allocate, and nothing was written.
        // A short literal fits any string's own buffer, so this cannot throw.
        if (error != nullptr) error->assign("out of memory");
        return false;
    }
}

}  // namespace vekHost
