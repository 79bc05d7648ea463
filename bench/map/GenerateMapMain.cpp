// benchGenerateMap ENTITIES OUTPUT: writes the generated map of that many
// entities. benchGenerateMap --level COLUMNSxROWS OUTPUT: writes a level of
// that many rooms, with its brushes; benchGenerateMap --arena LIGHTS OUTPUT:
// an arena of that many lights (MapGenerator.h). The map goes to
// OUTPUT.part first and is renamed once whole, so an interrupted run never
// leaves a short map for the build to keep.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "MapGenerator.h"

int main(int argc, char** argv) {
    uint64_t entities = 0;
    int64_t columns = 0, rows = 0;
    const bool level = argc == 4 && std::strcmp(argv[1], "--level") == 0;
    const bool arena = argc == 4 && std::strcmp(argv[1], "--arena") == 0;
    int64_t lights = 0;
    bool usable = false;
    if (arena) {
        const char* count = argv[2];
        const char* end = count + std::strlen(count);
        usable = std::from_chars(count, end, lights).ptr == end && lights > 0 && lights <= 1000000;
    } else if (level) {
        const char* size = argv[2];
        const char* end = size + std::strlen(size);
        const auto first = std::from_chars(size, end, columns);
        usable = first.ec == std::errc() && first.ptr != end && *first.ptr == 'x' &&
                 std::from_chars(first.ptr + 1, end, rows).ptr == end && columns > 0 && rows > 0 &&
                 columns <= 1000 && rows <= 1000;
    } else {
        usable =
            argc == 3 &&
            std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), entities).ec == std::errc();
    }
    if (!usable) {
        std::fprintf(stderr, "usage: benchGenerateMap ENTITIES OUTPUT\n"
                             "       benchGenerateMap --level COLUMNSxROWS OUTPUT\n"
                             "       benchGenerateMap --arena LIGHTS OUTPUT\n");
        return 2;
    }
    const std::string output = argv[argc - 1];
    const std::string part = output + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr) {
        std::perror(part.c_str());
        return 1;
    }
    bool ok = arena   ? vekBench::WriteArenaMap(out, lights)
              : level ? vekBench::WriteLevelMap(out, columns, rows)
                      : vekBench::WriteMap(out, entities);
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(part.c_str(), output.c_str()) != 0) {
        std::perror(output.c_str());
        std::remove(part.c_str());
        return 1;
    }
    return 0;
}
