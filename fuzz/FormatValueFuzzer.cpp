// vekParam's general constructor and FormatValue over every type code, with
// arbitrary names and bound values: the name field and the caller's
// 256-byte text always end terminated, and nothing past them is written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "vekQModule.h"

namespace {

constexpr std::size_t kCustomScratch = VEK_CUSTOM_RENDER_SCRATCH_SIZE;

// The fixed renderer of PARAM_CUSTOM records: writes the text its value
// holds, as long as the scratch FormatValue promises to a routine allows.
int RenderText(char* text, void* value, int /*mode*/) {
    const auto* source = static_cast<const std::string*>(value);
    const std::size_t length = std::min(source->size(), kCustomScratch - 1);
    std::memcpy(text, source->data(), length);
    text[length] = '\0';
    return 0;
}

int32_t TypeCode(FuzzInput& in) {
    const uint8_t selector = in.Byte();
    return selector < 0xF0 ? selector % 16 : in.I32();  // 0 to 15 mostly, any code at times
}

std::size_t ValueSize(int32_t type) {
    if (type >= PARAM_INT && type <= PARAM_COLOR) return 4;
    if (type >= PARAM_FLOAT2 && type <= PARAM_FLOAT5)
        return 4u * static_cast<std::size_t>(type - PARAM_FLOAT2 + 2);
    if (type >= PARAM_INT2 && type <= PARAM_INT5)
        return 4u * static_cast<std::size_t>(type - PARAM_INT2 + 2);
    return 4;  // PARAM_NOTEXT and unknown codes: anything, the SDK reads none of it
}

// Text up to its first NUL, at most limit bytes.
std::string_view CutText(std::string_view text, std::size_t limit) {
    const std::size_t nul = text.find('\0');
    return text.substr(0, std::min({nul, limit, text.size()}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const int32_t type = TypeCode(in);
    const uint8_t extraChoice = in.Byte();
    const int32_t extraBits = in.I32();

    // Names of 64 bytes or more come unterminated: the record must cut them
    // at 63 without looking further. Shorter ones are C strings.
    const std::string_view nameBytes = in.Chunk();
    std::vector<char> name(nameBytes.begin(), nameBytes.end());
    if (name.size() < 64) name.push_back('\0');

    // Each value in a block of exactly its size, so reading past it is caught.
    std::vector<char> text;  // PARAM_STRING: terminated, of any length
    std::vector<unsigned char> number;
    std::string customText;
    void* value = nullptr;
    intptr_t extra = -1;
    if (type == PARAM_STRING) {
        const std::string_view bytes = in.Chunk();
        text.assign(bytes.begin(), bytes.end());
        text.push_back('\0');
        value = text.data();
    } else if (type == PARAM_CUSTOM) {
        customText.assign(in.Rest());
        value = &customText;
        static const intptr_t kExtras[] = {-1, 0, reinterpret_cast<intptr_t>(&RenderText)};
        extra = kExtras[extraChoice % 3];
    } else {
        const std::size_t bytes = ValueSize(type);
        number.assign(bytes, 0);
        const std::string_view given = in.Bytes(bytes);
        std::memcpy(number.data(), given.data(), given.size());
        // Codes 1 to 12 always carry a value; others may come without.
        const bool carriesValue = type >= PARAM_STRING && type <= PARAM_INT5;
        value = carriesValue || extraChoice % 2 == 0 ? number.data() : nullptr;
        extra = extraChoice % 4 == 3 ? static_cast<intptr_t>(extraBits) : -1;
    }

    vekParam param(name.data(), type, value, extra);
    FUZZ_CHECK(std::memchr(param.name, '\0', sizeof param.name) != nullptr);
    FUZZ_CHECK(std::string_view(param.name) == CutText({name.data(), name.size()}, 63));
    FUZZ_CHECK(param.type == type && param.value == value && param.extra == extra);

    constexpr unsigned char kFill = 0xA5;
    constexpr std::size_t kGuard = 64;
    std::vector<unsigned char> out(VEK_VALUE_TEXT_SIZE + kGuard, kFill);
    param.FormatValue(reinterpret_cast<char*>(out.data()));
    const void* end = std::memchr(out.data(), '\0', VEK_VALUE_TEXT_SIZE);
    FUZZ_CHECK(end != nullptr);
    FUZZ_CHECK(std::all_of(out.begin() + VEK_VALUE_TEXT_SIZE, out.end(),
                           [](unsigned char c) { return c == kFill; }));
    const std::string_view rendered(reinterpret_cast<const char*>(out.data()));

    if (type == PARAM_STRING) {
        FUZZ_CHECK(rendered == CutText({text.data(), text.size()}, VEK_VALUE_TEXT_SIZE - 1));
    } else if (type == PARAM_CUSTOM && extra != -1 && extra != 0) {
        const std::string_view written = CutText(customText, kCustomScratch - 1);
        FUZZ_CHECK(rendered == CutText(written, VEK_VALUE_TEXT_SIZE - 1));
    } else if (type >= PARAM_INT && type <= PARAM_INT5) {
        FUZZ_CHECK(!rendered.empty());
    } else {
        // PARAM_NOTEXT, unknown codes, and a custom record without a routine
        FUZZ_CHECK(rendered.empty());
    }

    param.FormatValue(nullptr);  // no buffer: nothing happens
    return 0;
}
