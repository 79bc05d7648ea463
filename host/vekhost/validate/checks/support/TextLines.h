// TextLines.h - text the plug-in wrote, compared line by line with the text
// it must write, for messages that name the first line that differs.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_TEXTLINES_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_TEXTLINES_H

#include <string>
#include <vector>

namespace vekHost {

// text split at every lineEnd; the piece after the last one is a line too.
std::vector<std::string> Lines(const std::string& text, const std::string& lineEnd);

// The first line where got and expected part, as a message that calls the
// text what ("console line 3 reads ..."); empty when they are the same
// text.
std::string FirstDifference(const std::string& got, const std::string& expected,
                            const std::string& lineEnd, const char* what);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_TEXTLINES_H
