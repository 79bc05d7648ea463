// Escapes of single bytes, for every form that writes them.
#include "writers/ByteEscape.h"

namespace vekHost {

namespace {

// Indexed by a value of 0 to 15, so both hex writers below cut a byte or unit down to four bits
// before the lookup.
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
    // The writer returns the end of what it wrote, which closes the range append copies; no
    // terminating null is needed.
    out->append(escape, WriteHexEscape(escape, byte));
}

char* WriteUnicodeEscape(char* out, uint16_t unit) {
    out[0] = '\\';
    out[1] = 'u';
    // The shift runs 12, 8, 4, 0, so the highest digit comes first: 0x001F gives 001f.
    for (int digit = 0; digit < 4; ++digit)
        out[2 + digit] = kHexDigits[(unit >> (12 - 4 * digit)) & 0xF];
    return out + kMostJsonEscapeBytes;
}

void AppendUnicodeEscape(std::string* out, uint16_t unit) {
    char escape[kMostJsonEscapeBytes];
    out->append(escape, WriteUnicodeEscape(escape, unit));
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
    default: return WriteUnicodeEscape(out, byte);
    }
    out[0] = '\\';
    out[1] = letter;
    return out + 2;
}

char* WriteScriptEscape(char* out, unsigned char byte) {
    // JSON's short escapes but \b and \f, which a page's texts spell \u.
    if (byte == '"' || byte == '\\' || byte == '\n' || byte == '\r' || byte == '\t')
        return WriteJsonEscape(out, byte);
    return WriteUnicodeEscape(out, byte);
}

std::string QuotedBytes(std::string_view text, std::size_t mostShown) {
    // The limit counts bytes of the text, not characters written: an escaped byte counts once but
    // takes four. A cut inside a UTF-8 character does no harm, as its bytes are escaped one by
    // one.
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
    // The dots follow the closing quote, so they can't be taken for the text's own: abcdef with a
    // limit of 3 gives 'abc'...
    if (shown < text.size()) out += "...";
    return out;
}

}  // namespace vekHost
