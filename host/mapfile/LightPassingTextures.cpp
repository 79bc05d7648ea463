// The words of the light-passing texture names.
#include "mapfile/LightPassingTextures.h"

#include "common/AsciiNames.h"

namespace vekHost {

// Judges a texture by its name alone: an empty name counts as a wall, and the '*' test on the last
// path part runs before the word search.
bool TextureLetsLightThrough(std::string_view texture) {
    if (texture.empty()) return false;
    const std::size_t slash = texture.find_last_of('/');
    const std::string_view last =
        slash == std::string_view::npos ? texture : texture.substr(slash + 1);
    // A name ending in '/' leaves last empty, so emptiness is checked before last[0] is read.
    if (!last.empty() && last[0] == '*') return true;
    static constexpr std::string_view kWords[] = {"clip",   "hint",       "skip",  "trigger",
                                                  "origin", "areaportal", "fog",   "water",
                                                  "slime",  "lava",       "liquid"};
    // Searches the directories too: "liquids/clear_calm1" matches through "liquid", though its
    // last part holds none of the words.
    for (std::string_view word : kWords)
        if (ContainsFoldedAscii(texture, word)) return true;
    return false;
}

}  // namespace vekHost
