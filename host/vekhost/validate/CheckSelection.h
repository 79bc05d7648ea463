// CheckSelection.h - which checks a run of validate holds: --include and
// --exclude, each a glob of check names, given again or as a comma list.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKSELECTION_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKSELECTION_H

#include <string>
#include <string_view>
#include <vector>

namespace vekHost {

// '*' any run of bytes, '?' any one byte, every other byte itself, compared
// as bytes: check names are ASCII, and no locale may change what matches.
bool GlobMatches(std::string_view pattern, std::string_view name);

class CheckSelection {
public:
    // A check is in when no --include was given or one of them matches it,
    // and no --exclude matches it.
    bool Selects(std::string_view name) const;

    // The patterns of the option texts, split at commas, each of which must
    // match one of names, and together leaving one of them in; otherwise
    // false with the usage error: "--include 'wrold' names no check (did
    // you mean world?)".
    bool Read(const std::vector<std::string>& includes, const std::vector<std::string>& excludes,
              const std::vector<std::string>& names, std::string* error);

private:
    std::vector<std::string> include_;
    std::vector<std::string> exclude_;
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKSELECTION_H
