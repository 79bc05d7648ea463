// PlanRole.cpp - the roles by classname.
#include "vekhost/run/record/PlanRole.h"

#include "common/AsciiNames.h"

namespace vekHost {

namespace {

bool StartsWithAscii(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameAsciiName(text.substr(0, prefix.size()), prefix);
}

}  // namespace

PlanRole RoleOfClass(std::string_view classname) {
    // Grouping in the editor does not make brushes an entity's: the
    // compilers merge these back into the world.
    if (SameAsciiName(classname, "worldspawn") || SameAsciiName(classname, "func_group") ||
        StartsWithAscii(classname, "func_detail"))
        return PlanRole::kWorld;
    // Regions the game tests against but nobody bumps into. Every engine
    // generation names its triggers trigger_*; the others are the common
    // non-solid brush entities of the same editors.
    static constexpr std::string_view kVolumePrefixes[] = {
        "trigger",      "func_areaportal",  "func_ladder",
        "func_buyzone", "func_bomb_target", "func_hostage_rescue",
        "func_clip",    "func_nav",         "env_fog",
    };
    for (std::string_view prefix : kVolumePrefixes)
        if (StartsWithAscii(classname, prefix)) return PlanRole::kVolume;
    if (ContainsFoldedAscii(classname, "volume")) return PlanRole::kVolume;
    return PlanRole::kModel;
}

bool StopsLight(std::string_view classname) {
    return RoleOfClass(classname) == PlanRole::kWorld &&
           !ContainsFoldedAscii(classname, "illusionary");
}

}  // namespace vekHost
