// AsciiNames.h - names compared the way the SDK compares them: A-Z folded
// to a-z, every other byte as it is, in every locale.
#ifndef VEKHOST_COMMON_ASCIINAMES_H
#define VEKHOST_COMMON_ASCIINAMES_H

#include <string>
#include <string_view>

namespace vekHost {

bool SameAsciiName(std::string_view a, std::string_view b);
std::string FoldAscii(std::string_view text);
// Whether text, folded, holds part, which is lower case already; nothing
// is allocated: it is asked of every brush's texture.
bool ContainsFoldedAscii(std::string_view text, std::string_view part);
// a-z to A-Z, every other byte as it is: a name as a user might type it.
std::string UpperAscii(std::string_view text);
// The parameter table's order: byte by byte as unsigned values after
// folding, a name before every longer name it begins. <0, 0 or >0.
int CompareAsciiNames(std::string_view a, std::string_view b);

}  // namespace vekHost

#endif  // VEKHOST_COMMON_ASCIINAMES_H
