// The warning for a class the map does not have.
#include "vekhost/run/MissingClassWarning.h"

#include <map>
#include <string_view>

#include "common/NumberFormat.h"
#include "common/QuotedExcerpt.h"
#include "writers/Utf8Text.h"

namespace vekHost {

namespace {

// A map of many classes still gives a line a person reads.
constexpr std::size_t kMostClassesNamed = 20;

std::string Entities(std::size_t count) {
    return UnsignedText(count) + (count == 1 ? " entity" : " entities");
}

}  // namespace

std::string MissingClassWarning(const std::vector<MapEntity>& entities,
                                const std::string& className, bool everyClass) {
    // By the bytes of the name; the texts stay in the map's bytes.
    std::map<std::string_view, std::size_t> classes;
    // Entities lacking the key are tallied apart: they get no place in the class count, while a
    // classname present but empty still counts as a class.
    std::size_t unnamed = 0;
    for (const MapEntity& entity : entities) {
        if (const MapKey* name = entity.keys.Classname()) {
            ++classes[name->value()];
        } else {
            ++unnamed;
        }
    }
    std::string text = "warning: no entity of class '" + Printable(className) + "'";
    // Empty here means no entities at all or none with a classname; either way there is nothing to
    // list, so the text ends early.
    if (classes.empty()) {
        text += entities.empty() ? "; the map has no entities"
                                 : "; no entity of the map has a classname";
        return text;
    }
    text += "; the map has " + UnsignedText(classes.size()) +
            (classes.size() == 1 ? " class:" : " classes:");
    if (everyClass) {
        for (const auto& [name, count] : classes) {
            text += "\n  ";
            AppendPrintable(&text, Excerpt(name));
            text += " (" + Entities(count) + ")";
        }
        // Without this line the counts above would not add up to the map's entities.
        if (unnamed != 0) text += "\n  and " + Entities(unnamed) + " without a classname";
        return text;
    }
    std::size_t named = 0;
    for (const auto& entry : classes) {
        // Tested before a name is added, so 20 classes are all named and a 21st stops the loop.
        if (named == kMostClassesNamed) break;
        // The increment also counts the names written: the first follows the colon after a space,
        // later ones after a comma.
        text += named++ == 0 ? " " : ", ";
        AppendPrintable(&text, Excerpt(entry.first));
    }
    // With 28 classes the loop stops at 20 and this adds "and 8 more"; with 20 or fewer the two
    // are equal and nothing is added.
    if (classes.size() > named)
        text += " and " + UnsignedText(classes.size() - named) + " more; --verbose names them all";
    if (unnamed != 0) text += " (and " + Entities(unnamed) + " without a classname)";
    return text;
}

}  // namespace vekHost
