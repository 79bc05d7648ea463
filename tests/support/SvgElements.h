// SvgElements.h - an SVG document's elements in order, each with its
// attributes, its text and the class of the group it stands in, for tests
// that look at what a plan drew.
#ifndef VEK_TESTS_SUPPORT_SVGELEMENTS_H
#define VEK_TESTS_SUPPORT_SVGELEMENTS_H

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vekTest {

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    std::string group;  // the class of the <g> it stands in
};

inline void Collect(xmlNode* node, const std::string& group, std::vector<Element>* out) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        Element element;
        element.name = reinterpret_cast<const char*>(node->name);
        for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
            element.attributes[reinterpret_cast<const char*>(a->name)] =
                reinterpret_cast<const char*>(value);
            xmlFree(value);
        }
        xmlChar* text = xmlNodeGetContent(node);
        element.text = reinterpret_cast<const char*>(text);
        xmlFree(text);
        element.group = group;
        out->push_back(element);
        const std::string inner = element.name == "g" ? element.attributes["class"] : group;
        Collect(node->children, inner, out);
    }
}

// The document's elements in order, or none when it is not well-formed.
inline std::vector<Element> Elements(const std::string& svg) {
    std::vector<Element> elements;
    xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "plan.svg", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return elements;
    Collect(xmlDocGetRootElement(doc), "", &elements);
    xmlFreeDoc(doc);
    return elements;
}

inline double Number(const Element& element, const char* attribute) {
    return std::strtod(element.attributes.at(attribute).c_str(), nullptr);
}

}  // namespace vekTest

#endif  // VEK_TESTS_SUPPORT_SVGELEMENTS_H
