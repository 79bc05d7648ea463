// The host links no SDK code, so it folds names itself.
#include "common/AsciiNames.h"

namespace vekHost {

namespace {
// Bytes from 0x80 up fall outside the range whether char is signed or not, so UTF-8 sequences pass
// through unchanged.
char FoldLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameAsciiName(std::string_view a, std::string_view b) {
    // Folding keeps the length, so unequal sizes already decide, and the loop may index b by a's
    // size.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
    return true;
}

std::string FoldAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = FoldLetter(c);
    return folded;
}

bool ContainsFoldedAscii(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < part.size() && FoldLetter(text[at + i]) == part[i]) ++i;
        if (i == part.size()) return true;
    }
    return false;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

int CompareAsciiNames(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        // Compared as unsigned, 0xE9 sorts after 'z'; a signed char would make it negative and put
        // it first.
        const auto left = static_cast<unsigned char>(FoldLetter(a[i]));
        const auto right = static_cast<unsigned char>(FoldLetter(b[i]));
        if (left != right) return left < right ? -1 : 1;
    }
    // For "ab" and "ABC" both common bytes fold equal, so the shorter size gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace vekHost
