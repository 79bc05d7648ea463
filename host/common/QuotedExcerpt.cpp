// Input texts quoted in messages.
#include "common/QuotedExcerpt.h"

#include "common/NumberFormat.h"

namespace vekHost {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// Where to cut so that no sequence of a lead byte and its continuation
// bytes is split: back over at most three continuation bytes to their lead,
// which then goes too. Bytes that are no UTF-8 are cut where they stand.
std::size_t CutAt(std::string_view text, std::size_t cut = kExcerptBytes) {
    std::size_t back = 0;
    while (back < 3 && cut - back > 0 && IsContinuationByte(text[cut - back])) ++back;
    if (back == 0) return cut;  // text[cut] starts a sequence or stands alone
    const unsigned char lead = static_cast<unsigned char>(text[cut - back]);
    return lead >= 0xC0u ? cut - back : cut;
}

// quote 0: none.
void Append(std::string* out, std::string_view text, char quote) {
    if (quote != '\0') *out += quote;
    if (text.size() <= kExcerptBytes) {
        out->append(text);
        if (quote != '\0') *out += quote;
        return;
    }
    out->append(text.substr(0, CutAt(text)));
    *out += "...";
    if (quote != '\0') *out += quote;
    *out += " (";
    AppendUnsignedText(out, text.size());
    *out += " bytes)";
}

}  // namespace

void AppendQuotedExcerpt(std::string* out, std::string_view text, char quote) {
    Append(out, text, quote);
}

std::string QuotedExcerpt(std::string_view text, char quote) {
    std::string out;
    Append(&out, text, quote);
    return out;
}

std::string Excerpt(std::string_view text) {
    std::string out;
    Append(&out, text, '\0');
    return out;
}

std::string PathExcerpt(std::string_view path) {
    if (path.size() <= kExcerptBytes) return std::string(path);
    constexpr std::size_t kHalf = kExcerptBytes / 2;
    std::string out(path.substr(0, CutAt(path, kHalf)));
    out += "...";
    // The tail starts at a sequence's lead, never inside it.
    std::size_t tail = path.size() - kHalf;
    while (tail < path.size() && IsContinuationByte(path[tail])) ++tail;
    out.append(path.substr(tail));
    out += " (";
    AppendUnsignedText(&out, path.size());
    out += " bytes)";
    return out;
}

std::string PathExcerptEach(std::string_view message, std::string_view path) {
    if (path.size() <= kExcerptBytes) return std::string(message);
    const std::string excerpt = PathExcerpt(path);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = message.find(path, from)) != std::string_view::npos;
         from = at + path.size()) {
        out.append(message.substr(from, at - from));
        out += excerpt;
    }
    out.append(message.substr(from));
    return out;
}

}  // namespace vekHost
