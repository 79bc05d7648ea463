// Globs by hand: fnmatch would bring the locale's collation into ranges
// and its case rules, and is not on Windows.
#include "vekhost/validate/CheckSelection.h"

#include "common/QuotedExcerpt.h"
#include "vekhost/cli/OptionTable.h"

namespace vekHost {

namespace {

bool AnyMatches(const std::vector<std::string>& patterns, std::string_view name) {
    for (const std::string& pattern : patterns)
        if (GlobMatches(pattern, name)) return true;
    return false;
}

// Each comma-separated piece of each text, an empty piece kept so that it
// is refused as a pattern that names nothing.
bool ReadPatterns(const char* option, const std::vector<std::string>& texts,
                  const std::vector<std::string>& names, std::vector<std::string>* patterns,
                  std::string* error) {
    for (const std::string& text : texts) {
        std::size_t begin = 0;
        for (;;) {
            const std::size_t comma = text.find(',', begin);
            const std::string pattern =
                text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
            bool named = false;
            for (const std::string& name : names) named = named || GlobMatches(pattern, name);
            if (!named) {
                const std::string nearest = NearestName(pattern, names);
                *error = std::string(option) + " " + QuotedExcerpt(pattern, '\'') +
                         " names no check" +
                         (nearest.empty() ? "; 'vekhost validate --list' lists them"
                                          : " (did you mean " + nearest + "?)");
                return false;
            }
            patterns->push_back(pattern);
            if (comma == std::string::npos) break;
            begin = comma + 1;
        }
    }
    return true;
}

}  // namespace

bool GlobMatches(std::string_view pattern, std::string_view name) {
    // The last '*' seen and where in name it took up from: on a mismatch it
    // takes one byte more. Earlier stars need no revisiting, since the last
    // one can take up whatever they would.
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool CheckSelection::Selects(std::string_view name) const {
    return (include_.empty() || AnyMatches(include_, name)) && !AnyMatches(exclude_, name);
}

bool CheckSelection::Read(const std::vector<std::string>& includes,
                          const std::vector<std::string>& excludes,
                          const std::vector<std::string>& names, std::string* error) {
    include_.clear();
    exclude_.clear();
    if (!ReadPatterns("--include", includes, names, &include_, error) ||
        !ReadPatterns("--exclude", excludes, names, &exclude_, error))
        return false;
    // A run of nothing would pass, whatever the plug-in does.
    for (const std::string& name : names)
        if (Selects(name)) return true;
    *error = "--exclude leaves out every check that --include names";
    if (include_.empty()) *error = "--exclude leaves out every check";
    return false;
}

}  // namespace vekHost
