// Texts compared line by line.
#include "vekhost/validate/checks/support/TextLines.h"

#include <algorithm>

#include "common/NumberFormat.h"
#include "vekhost/validate/checks/support/CheckHelpers.h"

namespace vekHost {

// A text of n line ends gives n + 1 pieces: "a\nb\n" split at "\n" gives "a", "b" and an empty
// one, and an empty text gives one empty line. lineEnd must not be empty, or the search would
// match at begin for ever.
std::vector<std::string> Lines(const std::string& text, const std::string& lineEnd) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t stop = text.find(lineEnd, begin);
        if (stop == std::string::npos) {
            lines.push_back(text.substr(begin));
            return lines;
        }
        lines.push_back(text.substr(begin, stop - begin));
        begin = stop + lineEnd.size();
    }
}

std::string FirstDifference(const std::string& got, const std::string& expected,
                            const std::string& lineEnd, const char* what) {
    if (got == expected) return std::string();
    const std::vector<std::string> gotLines = Lines(got, lineEnd);
    const std::vector<std::string> wanted = Lines(expected, lineEnd);
    // Runs to the longer of the two lists. The two size tests come before the comparison, so
    // neither list is read past its end.
    for (std::size_t i = 0; i < std::max(gotLines.size(), wanted.size()); ++i) {
        const std::string at = std::string(what) + " line " + UnsignedText(i + 1);
        if (i >= gotLines.size()) return at + " is missing; it must read " + Quoted(wanted[i]);
        if (i >= wanted.size()) return at + " " + Quoted(gotLines[i]) + " is one too many";
        // A carriage return left before a "\n" end stays part of its line, so it is found here,
        // and Quoted makes it visible in the message.
        if (gotLines[i] != wanted[i])
            return at + " reads " + Quoted(gotLines[i]) + " where it must read " +
                   Quoted(wanted[i]);
    }
    return std::string(what) + " differs in its line ends";
}

}  // namespace vekHost
