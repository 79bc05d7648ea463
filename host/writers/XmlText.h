// XmlText.h - any bytes as text an XML 1.0 parser accepts.
#ifndef VEKHOST_WRITERS_XMLTEXT_H
#define VEKHOST_WRITERS_XMLTEXT_H

#include <string>
#include <string_view>

namespace vekHost {

// Escapes & < > " ' for use in content and attribute values alike, and
// replaces what XML cannot carry at all, escaped or not: each control
// character other than tab, LF and CR with '?', and each maximal run of
// bytes that is not UTF-8, and U+FFFE and U+FFFF, with U+FFFD, as every
// writer does (writers/Utf8Text.h).
std::string XmlEscape(std::string_view text);

}  // namespace vekHost

#endif  // VEKHOST_WRITERS_XMLTEXT_H
