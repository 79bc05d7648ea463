// QuotedExcerpt.h - an input text quoted in a message, cut when long.
//
// A map value, a parameter file's name or a --set option may run to
// thousands of bytes; a message that quoted them whole would bury its own
// point, and one per line of a damaged file would hold the file many
// times over. So a message quotes at most kExcerptBytes of a text, cut
// where no UTF-8 sequence is split, and names the full length.
#ifndef VEKHOST_COMMON_QUOTEDEXCERPT_H
#define VEKHOST_COMMON_QUOTEDEXCERPT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vekHost {

constexpr std::size_t kExcerptBytes = 80;

// quote, text and quote: 'abc'. A text of more than kExcerptBytes gives its
// first kExcerptBytes (less the bytes of a UTF-8 sequence the cut would
// split), "...", the quote and its length: 'abc...' (1023 bytes). The bytes
// are as they are: showing control bytes is the printer's part.
void AppendQuotedExcerpt(std::string* out, std::string_view text, char quote);
std::string QuotedExcerpt(std::string_view text, char quote);
// The same without quotes, for a text that stands alone in its message
// ("--set name=value: ..."): abc... (1023 bytes).
std::string Excerpt(std::string_view text);
// A path of more than kExcerptBytes keeps its first and its last half of
// them, where a name's file is told, around "...", and its length:
// /home/user/proj...build/bin/libcusOmni2.so (95 bytes).
std::string PathExcerpt(std::string_view path);
// message with every whole occurrence of path cut as PathExcerpt cuts it:
// for a message that quotes it in another's words (the loader's reason).
std::string PathExcerptEach(std::string_view message, std::string_view path);

}  // namespace vekHost

#endif  // VEKHOST_COMMON_QUOTEDEXCERPT_H
