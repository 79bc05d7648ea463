// XmlText.h - any bytes as text an XML 1.0 parser accepts.
#ifndef VEKHOST_WRITERS_XMLTEXT_H
#define VEKHOST_WRITERS_XMLTEXT_H

#include <string>
#include <string_view>

namespace vekHost {

// Escapes & < > " ' for use in content and attribute values alike, and
// replaces what XML cannot carry at all, escaped or not, with '?': control
// characters other than tab, LF and CR, and bytes that are not UTF-8.
std::string XmlEscape(std::string_view text);

}  // namespace vekHost

#endif  // VEKHOST_WRITERS_XMLTEXT_H
