// The warning for a class the map does not have.
#include "vekhost/run/MissingClassWarning.h"

#include <set>

#include "common/NumberFormat.h"
#include "driver/World.h"

namespace vekHost {

namespace {

// A map of many classes still gives a line a person reads.
constexpr std::size_t kMostClassesNamed = 20;

}  // namespace

std::string MissingClassWarning(const std::vector<MapEntity>& entities, const std::string& className) {
    std::set<std::string> classes;
    std::size_t unnamed = 0;
    for (const MapEntity& entity : entities) {
        if (const MapKey* name = entity.keys.Classname()) {
            classes.emplace(name->value());
        } else {
            ++unnamed;
        }
    }
    std::string text = "warning: no entity of class '" + className + "'";
    if (classes.empty()) {
        text += entities.empty() ? "; the map has no entities"
                                 : "; no entity of the map has a classname";
        return text;
    }
    text += "; the map has: ";
    std::size_t named = 0;
    for (const std::string& name : classes) {
        if (named == kMostClassesNamed) break;
        text += (named++ == 0 ? "" : ", ") + name;
    }
    if (classes.size() > named) text += " and " + UnsignedText(classes.size() - named) + " more";
    if (unnamed != 0)
        text += " (and " + UnsignedText(unnamed) + (unnamed == 1 ? " entity" : " entities") +
                " without a classname)";
    return text;
}

}  // namespace vekHost
