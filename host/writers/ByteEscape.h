// ByteEscape.h - the one spelling of a byte that a form cannot carry as it
// is. Every escape the host writes is made here, in lower-case hex:
//
//   text (the text report, messages, standard error): \xNN;
//   JSON: \" \\ \b \f \n \r \t, else \u00NN, as nlohmann's dump writes them;
//   \uXXXX for a text that must stay ASCII (the page's data).
//
// XML has no escape for a control byte at all (writers/XmlText.h shows '?').
#ifndef VEKHOST_WRITERS_BYTEESCAPE_H
#define VEKHOST_WRITERS_BYTEESCAPE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vekHost {

constexpr std::size_t kHexEscapeBytes = 4;       // \xNN
constexpr std::size_t kMostJsonEscapeBytes = 6;  // \u00NN

// \xNN at out, which has room for kHexEscapeBytes; returns past it.
char* WriteHexEscape(char* out, unsigned char byte);
void AppendHexEscape(std::string* out, unsigned char byte);

// \uXXXX of one UTF-16 code unit at out, which has room for
// kMostJsonEscapeBytes; returns past it. A character past U+FFFF is two,
// its surrogates.
char* WriteUnicodeEscape(char* out, uint16_t unit);
void AppendUnicodeEscape(std::string* out, uint16_t unit);

// The JSON escape of a quote, a backslash or a control byte at out, which
// has room for kMostJsonEscapeBytes; returns past it.
char* WriteJsonEscape(char* out, unsigned char byte);

// The escape of an ASCII byte that a JSON text inside a <script> element
// cannot carry as it is, at out (room for kMostJsonEscapeBytes); returns
// past it: \" \\ \n \r \t, and \u00NN for '<', '>', '&', DEL and every
// other control byte, so that no text can close the element.
char* WriteScriptEscape(char* out, unsigned char byte);
// Whether WriteScriptEscape has a spelling for byte other than itself.
constexpr bool NeedsScriptEscape(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\' || byte == '<' ||
           byte == '>' || byte == '&';
}

// A foreign text on one line of a message, in single quotes: printable
// ASCII as it is, every other byte and the quote and backslash as \xNN, so
// that nothing the text holds can end the quote or the line. At most
// mostShown bytes of the text are shown; a longer text ends in "'...".
std::string QuotedBytes(std::string_view text, std::size_t mostShown = std::string_view::npos);

}  // namespace vekHost

#endif  // VEKHOST_WRITERS_BYTEESCAPE_H
