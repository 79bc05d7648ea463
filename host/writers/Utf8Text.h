// Utf8Text.h - map texts are bytes, not always UTF-8, and may hold control
// bytes. Every output treats them one way:
//
//   text (the text report, standard error): each control byte (C0, DEL and
//   the C1 range U+0080-U+009F) and each byte of a run that is not UTF-8
//   shown as \xNN, lower-case hex, so that nothing a map holds reaches a
//   terminal as a command; everything else as it is.
//   JSON, the SVG plan and the page's data block: each maximal run of
//   bytes that is not UTF-8 (a stray byte, a sequence cut short, an
//   overlong form, a surrogate) replaced by one U+FFFD, as nlohmann's dump
//   does; control bytes escaped as each format escapes them (XML, which
//   has no escape for them, shows '?').
//
// A backslash is no escape in a map text, so it is left as it is: the text
// form is for reading, not for reading back.
#ifndef VEKHOST_WRITERS_UTF8TEXT_H
#define VEKHOST_WRITERS_UTF8TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vekHost {

// How many bytes at text[at] make one well-formed UTF-8 sequence (1 for
// ASCII, 2 to 4), or, negated, how many bytes form the maximal ill-formed
// run there (-1 to -3): the start of a sequence that the byte after it
// breaks or the end cuts, or one byte that starts none. at < text.size().
inline int Utf8Sequence(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80;  // the second byte's range
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (at + static_cast<std::size_t>(i) >= text.size()) return -i;
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if (next < low || next > high) return -i;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// text for a person's terminal, as described above. keepLineBreaks leaves
// '\n' as it is, for a message of several lines.
void AppendPrintable(std::string* out, std::string_view text, bool keepLineBreaks = false);
std::string Printable(std::string_view text, bool keepLineBreaks = false);

// text with each ill-formed run replaced by U+FFFD, control bytes kept:
// the caller's format escapes those.
void AppendUtf8Replaced(std::string* out, std::string_view text);

}  // namespace vekHost

#endif  // VEKHOST_WRITERS_UTF8TEXT_H
