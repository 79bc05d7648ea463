// The map reader over arbitrary bytes: it must never read past the text,
// and what it answers must keep the promises of MapParser.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <cmath>

#include "FuzzCheck.h"
#include "mapfile/MapKeyValues.h"
#include "mapfile/MapParser.h"

namespace {

constexpr std::string_view kFileName = "fuzz.map";

bool HoldsNone(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) == std::string_view::npos;
}

// The lines of text as the reader counts them: a LF, a CR LF and a CR
// alone each end one.
std::size_t LinesOf(std::string_view text) {
    std::size_t lines = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n' && text[at] != '\r') continue;
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        ++lines;
    }
    return lines;
}

// The value readers the host applies to "model" and "origin" keys.
void CheckValueReaders(std::string_view value) {
    int32_t model = -1;
    if (vekHost::ParseBrushModel(value, &model)) FUZZ_CHECK(model >= 0 && value[0] == '*');
    float origin[3] = {1.5f, 1.5f, 1.5f};
    if (vekHost::ParseOrigin(value, origin)) {
        for (float coordinate : origin) FUZZ_CHECK(std::isfinite(coordinate));
    } else {
        for (float coordinate : origin) FUZZ_CHECK(coordinate == 1.5f);  // untouched
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // libFuzzer hands the input in a block of exactly its size, so a read
    // past the end is caught.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vekHost::MapParseResult result = vekHost::ParseMap(text, kFileName);
    CheckValueReaders(text);

    if (!result.ok) {
        FUZZ_CHECK(result.entities.empty());
        FUZZ_CHECK(result.brushBlocks == 0 && result.patchBlocks == 0);
        FUZZ_CHECK(result.warnings.empty());
        FUZZ_CHECK_DETAIL(result.error.compare(0, kFileName.size() + 1, "fuzz.map:") == 0,
                          result.error);
        // The same error in parts: its place, then its message.
        const std::string placed = "fuzz.map:" + std::to_string(result.errorLine) + ":" +
                                   std::to_string(result.errorColumn) + ": " + result.errorMessage;
        FUZZ_CHECK_DETAIL(
            result.errorLine >= 1 && result.errorColumn >= 1 && result.error == placed,
            result.error);
        FUZZ_CHECK(result.errorLine <= LinesOf(text) && result.version == 0);
        return 0;
    }
    FUZZ_CHECK_DETAIL(result.error.empty(), result.error);
    // At most a byte-order mark at the start and NUL padding at the end.
    FUZZ_CHECK(result.warnings.size() <= 2);
    for (const std::string& warning : result.warnings) {
        FUZZ_CHECK_DETAIL(warning.compare(0, kFileName.size() + 1, "fuzz.map:") == 0, warning);
        const bool mark = warning.find("byte-order mark") != std::string::npos;
        FUZZ_CHECK_DETAIL(mark ? text.substr(0, 3) == "\xEF\xBB\xBF" : text.back() == '\0',
                          warning);
    }
    const std::size_t lines = LinesOf(text);
    for (const vekHost::MapEntity& entity : result.entities) {
        FUZZ_CHECK(entity.line >= 1 && entity.column >= 1 && entity.line <= lines);
        for (const vekHost::MapKey& pair : entity.keys) {
            const std::string_view key = pair.key();
            const std::string_view value = pair.value();
            FUZZ_CHECK(pair.line >= entity.line && pair.line <= lines && pair.column >= 1);
            FUZZ_CHECK(key.size() <= vekHost::kMaxMapKeyBytes);
            FUZZ_CHECK(value.size() <= vekHost::kMaxMapValueBytes);
            // Texts are one line, unescaped, and never hold a NUL.
            const std::string_view stops("\"\n\r\0", 4);
            FUZZ_CHECK(HoldsNone(key, stops) && HoldsNone(value, stops));
            CheckValueReaders(value);
        }
    }
    return 0;
}
