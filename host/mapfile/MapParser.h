// MapParser.h - the entities of a map file and their "key" "value" pairs.
//
// A map is a list of entities, each a brace-enclosed list of key/value
// texts. Brush and patch blocks nested in an entity are geometry the host
// does not use: they are skipped and only counted.
//
//   // a comment runs to the end of its line
//   {
//   "classname" "omni2"
//   "origin" "64 -32 128"
//   { ( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) tex 0 0 0 1 1 }
//   { patchDef2 { ... } }
//   }
//
// Tokens are separated by blanks, tabs, CRs and LFs. Texts are "..." with
// no escapes and on one line. Comments may stand between any two tokens,
// inside blocks too. Inside a block anything goes except an unterminated
// text, an unbalanced brace and a NUL byte. A "model" value of a '*' and
// digits names a brush model and must be a number an int32 holds.
#ifndef VEKHOST_MAPFILE_MAPPARSER_H
#define VEKHOST_MAPFILE_MAPPARSER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/InputFile.h"

namespace vekHost {

// The longest key and value texts accepted, in bytes, quotes excluded. Map
// editors stay far below them, so a longer text means a damaged file.
constexpr std::size_t kMaxMapKeyBytes = 63;
constexpr std::size_t kMaxMapValueBytes = 1023;

struct MapEntity {
    // In map order; a key given twice is kept twice.
    std::vector<std::pair<std::string, std::string>> keys;
    // Where the entity's '{' stands, both from 1; the column counts bytes.
    uint32_t line = 0;
    uint32_t column = 0;
};

struct MapParseResult {
    bool ok = false;
    std::vector<MapEntity> entities;  // empty unless ok
    std::size_t brushBlocks = 0;      // 0 unless ok
    std::size_t patchBlocks = 0;      // blocks opening with patchDef2 or patchDef3
    // Unless ok: "file:line:column: expected ...". For a text, block or
    // entity still open at the end of the input, the place is where it was
    // opened; otherwise it is the first byte that does not fit.
    std::string error;
};

// Reads text in one pass without looking past its end; text need not be
// terminated. fileName only prefixes the error.
MapParseResult ParseMap(std::string_view text, std::string_view fileName) noexcept;

// Reads the whole file at path, at most maxBytes of it, and parses it under
// that name. A file that cannot be read fails with ReadWholeFile's "path:
// ..." message.
MapParseResult ParseMapFile(const std::string& path,
                            std::size_t maxBytes = kDefaultInputLimitBytes) noexcept;

}  // namespace vekHost

#endif  // VEKHOST_MAPFILE_MAPPARSER_H
