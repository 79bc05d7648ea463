// benchGenerateMap ENTITIES OUTPUT: writes the generated map of that many
// entities. The map goes to OUTPUT.part first and is renamed once whole,
// so an interrupted run never leaves a short map for the build to keep.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "MapGenerator.h"

int main(int argc, char** argv) {
    uint64_t entities = 0;
    if (argc != 3 ||
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), entities).ec != std::errc()) {
        std::fprintf(stderr, "usage: benchGenerateMap ENTITIES OUTPUT\n");
        return 2;
    }
    const std::string output = argv[2];
    const std::string part = output + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr) {
        std::perror(part.c_str());
        return 1;
    }
    bool ok = vekBench::WriteMap(out, entities);
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(part.c_str(), output.c_str()) != 0) {
        std::perror(output.c_str());
        std::remove(part.c_str());
        return 1;
    }
    return 0;
}
