// MapWords.h - the two rules of map text that the entity reader and the
// reader of a block's planes must agree on.
//
// A texture name is any run of non-blank bytes, so the fence and alpha
// textures of the first engine generation ("{trigger", "{fence") begin
// with a brace: a '{' with a word byte right after it begins a word, not
// a block. Some editors write line comments that start with ';': at the
// start of a token a ';' comments out the rest of its line, as "//" does;
// inside a word ("a.wad;b.wad") it is a byte of the word.
#ifndef VEKHOST_MAPFILE_MAPWORDS_H
#define VEKHOST_MAPFILE_MAPWORDS_H

#include <cstddef>
#include <string_view>

namespace vekHost {

// Whether the byte after a '{' makes the brace a word's first byte. Blanks,
// line ends, braces, quotes, parentheses, NUL and the first bytes of a
// comment leave the brace a brace, so "{(" and "{//" stay what editors
// mean by them.
constexpr bool IsWordByteAfterBrace(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '\0':
    case '{':
    case '}':
    case '"':
    case '(':
    case ')':
    case '/':
    case ';': return false;
    default: return true;
    }
}

// Whether text[at], a '{', begins a word.
constexpr bool BraceBeginsWord(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && IsWordByteAfterBrace(text[at + 1]);
}

// The end of the word at text[at]: the next blank, line end or NUL, or the
// end of the text.
constexpr std::size_t WordEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\r' &&
           text[at] != '\n' && text[at] != '\0')
        ++at;
    return at;
}

// Whether text[at], a ';', begins a comment: it stands at the start of a
// token, after a blank, a line end or a brace, or first in the text.
constexpr bool SemicolonBeginsComment(std::string_view text, std::size_t at) {
    if (at == 0) return true;
    const char before = text[at - 1];
    return before == ' ' || before == '\t' || before == '\r' || before == '\n' || before == '{' ||
           before == '}';
}

}  // namespace vekHost

#endif  // VEKHOST_MAPFILE_MAPWORDS_H
