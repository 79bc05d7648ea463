// XmlWellFormed.h - a small XML 1.0 well-formedness check for the host's
// SVG output: one root element, tags nested and closed, attribute values
// quoted, no bare '<' or '&' in text, only the five named references and
// character references.
#ifndef VEK_TESTS_HOST_E2E_XMLWELLFORMED_H
#define VEK_TESTS_HOST_E2E_XMLWELLFORMED_H

#include <string>

// Empty when document is well-formed; otherwise the first fault and its
// byte offset. No DTDs, CDATA sections or processing instructions other
// than the declaration.
std::string XmlFault(const std::string& document);

#endif  // VEK_TESTS_HOST_E2E_XMLWELLFORMED_H
