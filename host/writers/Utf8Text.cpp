// The one treatment of map bytes in every output.
#include "writers/Utf8Text.h"

#include "writers/ByteEscape.h"

namespace vekHost {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

// Bytes that stay as they are only move at on; the run from run to at is copied in one append when
// an escape interrupts it or the text ends.
void AppendPrintable(std::string* out, std::string_view text, bool keepLineBreaks) {
    std::size_t run = 0;  // the start of the bytes not yet appended
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++at;
            continue;
        }
        if (byte == '\n' && keepLineBreaks) {
            ++at;
            continue;
        }
        // A byte below 0x80 that gets here is a control or DEL and has length 1, so the test for
        // longer sequences below sends it on to be escaped.
        const int length = Utf8Sequence(text, at);
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        const bool c1 =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length > 1 && !c1) {
            at += static_cast<std::size_t>(length);
            continue;
        }
        out->append(text.data() + run, at - run);
        // A negative length counts the bytes of an ill-formed run; each is escaped by itself, so a
        // C1 control such as C2 85 gives two escapes.
        const std::size_t bytes =
            length > 0 ? static_cast<std::size_t>(length) : static_cast<std::size_t>(-length);
        for (std::size_t i = 0; i < bytes; ++i)
            AppendHexEscape(out, static_cast<unsigned char>(text[at + i]));
        at += bytes;
        run = at;
    }
    out->append(text.data() + run, text.size() - run);
}

std::string Printable(std::string_view text, bool keepLineBreaks) {
    // Only a first guess at the size: escapes make the result longer than text.
    std::string out;
    out.reserve(text.size());
    AppendPrintable(&out, text, keepLineBreaks);
    return out;
}

// E2 82 41 gives -2 at E2, so the two bytes become one U+FFFD and 41 is kept.
void AppendUtf8Replaced(std::string* out, std::string_view text) {
    std::size_t run = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const int length = Utf8Sequence(text, at);
        if (length > 0) {
            at += static_cast<std::size_t>(length);
            continue;
        }
        out->append(text.data() + run, at - run);
        out->append(kReplacement);
        at += static_cast<std::size_t>(-length);
        run = at;
    }
    out->append(text.data() + run, text.size() - run);
}

}  // namespace vekHost
