// SetOption.h - the NAME=VALUE text of the host's --set option.
#ifndef VEKHOST_PARAMS_SETOPTION_H
#define VEKHOST_PARAMS_SETOPTION_H

#include <string>
#include <string_view>

namespace vekHost {

// Splits arg, the text after --set, at its first '=': the value may be
// empty and may hold further '='. Nothing is trimmed, as in the autosave
// file. False with *error set ("expected NAME=VALUE", ...) when there is no
// '=' or nothing before it; *name and *value are written only on success.
bool ParseSetOption(std::string_view arg, std::string* name, std::string* value,
                    std::string* error) noexcept;

}  // namespace vekHost

#endif  // VEKHOST_PARAMS_SETOPTION_H
