// vekParam: construction and the one-line value text.
#include <charconv>
#include <cstring>

#include "platform/vekPlatform.h"
#include "vekQModule.h"

vekParam::vekParam(const char* name, char* text, intptr_t extra)
    : vekParam(name, PARAM_STRING, text, extra) {}
vekParam::vekParam(const char* name, int32_t* number, intptr_t extra)
    : vekParam(name, PARAM_INT, number, extra) {}
vekParam::vekParam(const char* name, float* number, intptr_t extra)
    : vekParam(name, PARAM_FLOAT, number, extra) {}
vekParam::vekParam(const char* name, uint32_t* color, intptr_t extra)
    : vekParam(name, PARAM_COLOR, color, extra) {}

vekParam::vekParam(const char* name, int32_t type, void* value, intptr_t extra)
    : type(type), value(value), extra(extra) {
    // Longer names are cut to what the host's 64-byte field holds.
    vekCopyText(this->name, sizeof this->name, name);
}

vekParam::~vekParam() = default;

void* vekParam::operator new(std::size_t size) noexcept { return vekPlatform::HeapAlloc(size); }
void vekParam::operator delete(void* block) { vekPlatform::HeapFree(block); }

vekParam* NewIntParam(const char* name, int32_t* value, intptr_t extra) {
    return new vekParam(name, value, extra);
}

vekParam* NewColorParam(const char* name, uint32_t* value, intptr_t extra) {
    return new vekParam(name, value, extra);
}

namespace {

// Appends to a bounded text and keeps it terminated; what does not fit is cut.
class TextOut {
public:
    TextOut(char* text, std::size_t size) : text_(text), size_(size) { text_[0] = '\0'; }

    void Append(const char* begin, const char* end) {
        std::size_t room = size_ - 1 - used_;
        std::size_t length = static_cast<std::size_t>(end - begin);
        if (length > room) length = room;
        std::memcpy(text_ + used_, begin, length);
        used_ += length;
        text_[used_] = '\0';
    }
    void Append(char c) { Append(&c, &c + 1); }
    void DropLast() {
        if (used_ > 0) text_[--used_] = '\0';
    }

    void Int(int32_t number) {
        char scratch[16];
        auto result = std::to_chars(scratch, scratch + sizeof scratch, number);
        Append(scratch, result.ptr);
    }
    // A float widened to double, in fixed notation; the widest float takes
    // 39 digits before the point, so every value fits the scratch whole.
    void Fixed(float number, int decimals) {
        char scratch[64];
        auto result = std::to_chars(scratch, scratch + sizeof scratch, static_cast<double>(number),
                                    std::chars_format::fixed, decimals);
        Append(scratch, result.ptr);
    }

private:
    char* text_;
    std::size_t size_;
    std::size_t used_ = 0;
};

template <typename T>
T Element(const void* values, int index) {
    T element;
    std::memcpy(&element, static_cast<const char*>(values) + index * sizeof(T), sizeof(T));
    return element;
}

}  // namespace

void vekParam::FormatValue(char* text) {
    if (text == nullptr) return;
    TextOut out(text, VEK_VALUE_TEXT_SIZE);
    // Codes 1 to 12 always carry a value; a record that breaks that renders
    // nothing rather than reading address 0.
    if (value == nullptr && type >= PARAM_STRING && type <= PARAM_INT5) return;
    switch (type) {
    case PARAM_STRING: {
        const char* source = static_cast<const char*>(value);
        std::size_t length = source ? strnlen(source, VEK_VALUE_TEXT_SIZE - 1) : 0;
        if (source) out.Append(source, source + length);
        break;
    }
    case PARAM_INT:
        out.Int(Element<int32_t>(value, 0));
        break;
    case PARAM_FLOAT:
        out.Fixed(Element<float>(value, 0), 5);
        break;
    case PARAM_COLOR: {
        uint32_t color = Element<uint32_t>(value, 0);
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.Int(static_cast<int32_t>((color >> shift) & 0xFFu));
            if (shift != 0) out.Append(' ');
        }
        break;
    }
    case PARAM_FLOAT2:
    case PARAM_FLOAT3:
    case PARAM_FLOAT4:
    case PARAM_FLOAT5:
        for (int i = 0; i < type - PARAM_FLOAT2 + 2; ++i) {
            out.Fixed(Element<float>(value, i), 2);
            out.Append(' ');
        }
        out.DropLast();
        break;
    case PARAM_INT2:
    case PARAM_INT3:
    case PARAM_INT4:
    case PARAM_INT5:
        for (int i = 0; i < type - PARAM_INT2 + 2; ++i) {
            out.Int(Element<int32_t>(value, i));
            out.Append(' ');
        }
        out.DropLast();
        break;
    case PARAM_CUSTOM: {
        // The routine is given no size; let it write into a roomy scratch
        // and keep what fits the caller's buffer.
        if (extra == 0 || extra == -1) break;
        char scratch[4096];
        scratch[0] = '\0';
        reinterpret_cast<vekParamRenderRoutine>(extra)(scratch, value, 2);
        scratch[sizeof scratch - 1] = '\0';
        out.Append(scratch, scratch + std::strlen(scratch));
        break;
    }
    default:  // PARAM_NOTEXT and unknown codes have no text
        break;
    }
}
