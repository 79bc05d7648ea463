// Escapes of single bytes, for every form that writes them.
#include "writers/ByteEscape.h"

namespace vekHost {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

char* WriteHexEscape(char* out, unsigned char byte) {
    out[0] = '\\';
    out[1] = 'x';
    out[2] = kHexDigits[byte >> 4];
    out[3] = kHexDigits[byte & 0xF];
    return out + kHexEscapeBytes;
}

void AppendHexEscape(std::string* out, unsigned char byte) {
    char escape[kHexEscapeBytes];
    out->append(escape, WriteHexEscape(escape, byte));
}

char* WriteJsonEscape(char* out, unsigned char byte) {
    char letter = 0;
    switch (byte) {
    case '"': letter = '"'; break;
    case '\\': letter = '\\'; break;
    case '\b': letter = 'b'; break;
    case '\f': letter = 'f'; break;
    case '\n': letter = 'n'; break;
    case '\r': letter = 'r'; break;
    case '\t': letter = 't'; break;
    default:
        out[0] = '\\';
        out[1] = 'u';
        out[2] = '0';
        out[3] = '0';
        out[4] = kHexDigits[byte >> 4];
        out[5] = kHexDigits[byte & 0xF];
        return out + kMostJsonEscapeBytes;
    }
    out[0] = '\\';
    out[1] = letter;
    return out + 2;
}

std::string QuotedBytes(std::string_view text, std::size_t mostShown) {
    const std::size_t shown = text.size() < mostShown ? text.size() : mostShown;
    std::string out = "'";
    out.reserve(shown + 8);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\'' && byte != '\\')
            out += static_cast<char>(byte);
        else
            AppendHexEscape(&out, byte);
    }
    out += '\'';
    if (shown < text.size()) out += "...";
    return out;
}

}  // namespace vekHost
