// Map texts reach the SVG plan verbatim, so they are made safe here.
#include "writers/XmlText.h"

#include "writers/Utf8Text.h"

namespace vekHost {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// U+FFFE and U+FFFF, well-formed UTF-8 (EF BF BE, EF BF BF) that XML
// excludes as characters.
bool IsXmlNonCharacter(std::string_view text, std::size_t at, int length) {
    return length == 3 && static_cast<unsigned char>(text[at]) == 0xEF &&
           static_cast<unsigned char>(text[at + 1]) == 0xBF &&
           static_cast<unsigned char>(text[at + 2]) >= 0xBE;
}

}  // namespace

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const int length = Utf8Sequence(text, at);
            const std::size_t bytes = static_cast<std::size_t>(length > 0 ? length : -length);
            if (length < 0 || IsXmlNonCharacter(text, at, length))
                out += kReplacement;
            else
                out.append(text.substr(at, bytes));
            at += bytes;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t':
        case '\n':
        case '\r': out += c; break;
        default: out += (byte < 0x20 || byte == 0x7F) ? '?' : c; break;
        }
        ++at;
    }
    return out;
}

}  // namespace vekHost
