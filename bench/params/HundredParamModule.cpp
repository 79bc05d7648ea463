/*
 * Builds a module with a hundred parameter records whose names, types and values follow from the
 * index alone, so each build is the same. The constructor fills one slot of values_ per record and
 * hands the record that slot's address. Custom records also get RenderCustomValue, which turns the
 * first int of their slot into text.
 */
#include "HundredParamModule.h"

#include <charconv>
#include <cstring>

namespace vekBench {

namespace {

// Names as plug-ins write them: a handful of words with numbers, in no
// particular order, so sorting has work to do.
std::string NameFor(int i) {
    // Record 3 gives 111 % 100 = 11, so kWords[1] and the number make "color11"; the hundred names
    // all differ.
    static const char* const kWords[] = {"radius", "color", "shader", "height",  "falloff",
                                         "angle",  "style", "render", "ambient", "diffuse"};
    // 37 and 100 share no factor, so the words and numbers come scrambled.
    const int scrambled = (i * 37) % kHundred;
    char number[8];
    auto end = std::to_chars(number, number + sizeof number, scrambled).ptr;
    return std::string(kWords[scrambled % 10]) + std::string(number, end);
}

void Fill(ParamValue& value, int i) {
    std::memset(&value, 0, sizeof value);
    std::memcpy(value.text, "textures/lights/round_soft", 27);
    for (int k = 0; k < 5; ++k) {
        value.ints[k] = i * 7 - k * 1000;
        value.floats[k] = static_cast<float>(i) * 1.25f - static_cast<float>(k) * 0.5f;
    }
    // At i = 99 the product is 0x63C729, still within 24 bits, so the top byte stays 0xFF.
    value.color = 0xFF000000u | static_cast<uint32_t>(i) * 0x010203u;
}

void* ValueAddress(ParamValue& value, int32_t type) {
    switch (type) {
    case PARAM_STRING: return value.text;
    case PARAM_COLOR: return &value.color;
    case PARAM_FLOAT:
    case PARAM_FLOAT2:
    case PARAM_FLOAT3:
    case PARAM_FLOAT4:
    case PARAM_FLOAT5: return value.floats;
    default: return value.ints;
    }
}

}  // namespace

int RenderCustomValue(char* text, void* value, int /*mode*/) {
    const int32_t number = *static_cast<const int32_t*>(value);
    std::memcpy(text, "custom ", 7);
    auto end = std::to_chars(text + 7, text + 32, number).ptr;
    *end = '\0';
    return 0;
}

// values_ gets its full size here and never grows, so the addresses given to the records stay
// valid.
HundredParamModule::HundredParamModule() : values_(kHundred), module_(VEK_NEW vekModuleClass()) {
    for (int i = 0; i < kHundred; ++i) {
        names_.push_back(NameFor(i));
        if (module_ == nullptr) continue;
        ParamValue& value = values_[static_cast<std::size_t>(i)];
        Fill(value, i);
        const int32_t type = i % PARAM_CUSTOM + 1;
        const intptr_t extra =
            type == PARAM_CUSTOM ? reinterpret_cast<intptr_t>(&RenderCustomValue) : -1;
        module_->AddParam(
            new vekParam(names_.back().c_str(), type, ValueAddress(value, type), extra));
    }
}

// The body runs before the members are destroyed, so the module goes while the values still exist.
HundredParamModule::~HundredParamModule() { delete module_; }

}  // namespace vekBench
