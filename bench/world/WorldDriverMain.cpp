// benchWorldDriver MAP [--journal=full|counters] [--plugin=PATH]: builds the
// map's world once through the plug-in binary, as the reference host does,
// and prints the step times. Run as a child process so that its peak
// memory is the world's alone.
#include <cstdio>
#include <string>
#include <utility>

#include "PluginLibrary.h"
#include "MarkdownTable.h"
#include "WorldBuild.h"
#include "common/ReadWholeFile.h"
#include "map/MapGenerator.h"
#include "ny/nyJournal.h"

// Exits with 2 for a bad command line, 1 when the map, the plug-in, its class or the build fails,
// and 0 after printing one result line to stdout.
int main(int argc, char** argv) {
    std::string mapPath;
    std::string pluginPath = vekBench::BuiltPluginPath();
    nyJournal::Mode mode = nyJournal::Mode::kCountersOnly;
    // Options may stand before or after the map name, and a repeated option takes its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--journal=full") {
            mode = nyJournal::Mode::kFull;
        } else if (arg == "--journal=counters") {
            mode = nyJournal::Mode::kCountersOnly;
        } else if (arg.rfind("--plugin=", 0) == 0) {
            // 9 is the length of "--plugin=", so "--plugin=./a.so" leaves "./a.so".
            pluginPath = arg.substr(9);
        } else if (mapPath.empty() && arg.rfind("--", 0) != 0) {
            // Only the first plain argument is the map; a second one, or an unknown "--" option,
            // falls through to the usage text.
            mapPath = arg;
        } else {
            std::fprintf(stderr, "usage: benchWorldDriver MAP [--journal=full|counters] "
                                 "[--plugin=PATH]\n");
            return 2;
        }
    }
    if (mapPath.empty()) {
        std::fprintf(stderr, "benchWorldDriver: no map\n");
        return 2;
    }

    std::string text;
    std::string error;
    if (!vekHost::ReadWholeFile(mapPath, &text, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Set before the plug-in is opened, so that loading, class creation and the build all run
    // under the chosen mode.
    nyJournal::SetMode(mode);
    vekBench::PluginLibrary plugin;
    if (!plugin.Open(pluginPath, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    vekDriver::ClassObject light = plugin.NewClass(vekBench::kLightClassName);
    if (light.IsNull()) {
        std::fprintf(stderr, "%s: no light class\n", pluginPath.c_str());
        return 1;
    }
    const vekBench::WorldBuildResult result =
        vekBench::BuildWorld(text, light, vekBench::kLightClassName);
    // Deleted before the result is checked, so a failed build releases it too, and while plugin,
    // which made it, is still in scope.
    light.Delete();
    if (!result.ok) {
        std::fprintf(stderr, "%s: %s\n", mapPath.c_str(), result.error.c_str());
        return 1;
    }
    const vekBench::WorldBuildTimes& t = result.times;
    const std::pair<const char*, double> steps[] = {{"parse", t.parse},     {"keys", t.keys},
                                                    {"create", t.create},   {"draw", t.draw},
                                                    {"release", t.release}, {"delete", t.remove}};
    // The line reads like "entities 5 lights 2 parse ... delete ...", each step name followed by
    // its seconds; the remove time is printed as "delete".
    std::string line = "entities " + std::to_string(result.mapEntities) + " lights " +
                       std::to_string(result.classEntities);
    for (const auto& step : steps)
        line += std::string(" ") + step.first + ' ' + vekBench::Fixed(step.second, 6);
    std::printf("%s\n", line.c_str());
    return 0;
}
