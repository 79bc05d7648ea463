// vekParam: construction and the one-line value text.
#include <locale.h>
#include <stdio.h>
#include <string.h>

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

void* vekParam::operator new(size_t size) noexcept { return vekPlatform::HeapAlloc(size); }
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
    TextOut(char* text, size_t size) : text_(text), size_(size) { text_[0] = '\0'; }

    void Append(const char* begin, const char* end) {
        size_t room = size_ - 1 - used_;
        size_t length = static_cast<size_t>(end - begin);
        if (length > room) length = room;
        memcpy(text_ + used_, begin, length);
        used_ += length;
        text_[used_] = '\0';
    }
    void Append(char c) { Append(&c, &c + 1); }
    void DropLast() {
        if (used_ > 0) text_[--used_] = '\0';
    }

    void Int(int32_t number) {
        char scratch[16];
        AppendPrinted(scratch, snprintf(scratch, sizeof scratch, "%d", static_cast<int>(number)));
    }
    // A float widened to double, in fixed notation with printf's rounding;
    // the widest float takes 39 digits before the point, so every value fits
    // the scratch whole.
    void Fixed(float number, int decimals) {
        char scratch[64];
        int length =
            snprintf(scratch, sizeof scratch, "%.*f", decimals, static_cast<double>(number));
        if (length > 0) length = PointForDecimalSeparator(scratch, length);
        AppendPrinted(scratch, length);
    }

private:
    void AppendPrinted(const char* scratch, int length) {
        if (length > 0) Append(scratch, scratch + length);
    }

    // printf writes the locale's decimal separator, which may be longer
    // than one byte; the host reads a point whatever the locale. Returns
    // the new length.
    static int PointForDecimalSeparator(char* number, int length) {
        const char* separator = localeconv()->decimal_point;
        if (separator == nullptr || separator[0] == '\0' || strcmp(separator, ".") == 0)
            return length;
        const size_t separatorLength = strlen(separator);
        const size_t numberLength = static_cast<size_t>(length);
        for (size_t i = 0; i + separatorLength <= numberLength; ++i) {
            if (strncmp(number + i, separator, separatorLength) != 0) continue;
            number[i] = '.';
            // The rest moves up behind the point, terminator included.
            memmove(number + i + 1, number + i + separatorLength,
                    numberLength - i - separatorLength + 1);
            return static_cast<int>(numberLength - separatorLength + 1);
        }
        return length;
    }

    char* text_;
    size_t size_;
    size_t used_ = 0;
};

template <typename T>
T Element(const void* values, int index) {
    T element;
    memcpy(&element, static_cast<const char*>(values) + index * sizeof(T), sizeof(T));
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
        size_t length = source ? vekTextLength(source, VEK_VALUE_TEXT_SIZE - 1) : 0;
        if (source) out.Append(source, source + length);
        break;
    }
    case PARAM_INT: out.Int(Element<int32_t>(value, 0)); break;
    case PARAM_FLOAT: out.Fixed(Element<float>(value, 0), 5); break;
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
        if (extra == 0 || extra == -1) break;
        char scratch[VEK_CUSTOM_RENDER_SCRATCH_SIZE];
        scratch[0] = '\0';
        reinterpret_cast<vekParamRenderRoutine>(extra)(scratch, value, 2);
        scratch[sizeof scratch - 1] = '\0';
        out.Append(scratch, scratch + strlen(scratch));
        break;
    }
    default:  // PARAM_NOTEXT and unknown codes have no text
        break;
    }
}
