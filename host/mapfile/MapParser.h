// MapParser.h - the entities of a map file and their "key" "value" pairs.
//
// A map is a list of entities, each a brace-enclosed list of key/value
// texts, after an optional "Version N" line. Brush and patch blocks nested
// in an entity are geometry the host does not use: they are skipped and
// only counted.
//
//   Version 2
//   // a comment runs to the end of its line
//   ; and so does one that opens with a semicolon
//   {
//   "classname" "omni2"
//   "origin" "64 -32 128"
//   { ( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) tex 0 0 0 1 1 }
//   { patchDef2 { ... } }
//   }
//
// Tokens are separated by blanks, tabs and line ends; a line ends in LF,
// CR LF or a CR alone, and a key's value stands on the key's line. Texts are "..." with no escapes and on one line. A
// UTF-8 byte-order mark may open the map and NUL bytes may pad its end,
// both with a warning. Comments may stand between any two tokens,
// inside blocks too. Inside a block anything goes except an unterminated
// text, an unbalanced brace and a NUL byte; a brace glued to the word
// after it is a texture name such as "{fence" (MapWords.h), no brace. A "model" value of a '*' and
// digits names a brush model and must be a number an int32 holds.
//
// Nothing is copied: every key and value is a view into the map's bytes.
#ifndef VEKHOST_MAPFILE_MAPPARSER_H
#define VEKHOST_MAPFILE_MAPPARSER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/InputFile.h"
#include "common/OwnedBytes.h"

namespace vekHost {

// The longest key and value texts accepted, in bytes, quotes excluded. Map
// editors stay far below them, so a longer text means a damaged file.
constexpr std::size_t kMaxMapKeyBytes = 63;
constexpr std::size_t kMaxMapValueBytes = 1023;

// The most entities a map may hold unless the caller raises it. Each one
// costs a run far more than its bytes ("{}" is three bytes of the map, and
// an entity of the class brings the plug-in's instance and requests), so
// the count, not the map's size, bounds a map of many small entities: set
// so that this many stay within half of ten times the default input limit.
// docs/benchmarks.md gives what an entity costs and the peak at the limit.
constexpr std::size_t kDefaultMaxMapEntities = 2000000;

// One pair as it stands in the map. In a parse that owns its bytes both
// texts are followed by a NUL written over their closing quote, so their
// data() are C strings. Held as the key's place and the value's distance
// from it, a pair takes 24 bytes instead of two views' 40: a large map
// holds millions of them. No member initializers: the parser's blocks of
// pairs are written once, pair by pair, and not cleared first.
struct MapKey {
    std::string_view key() const { return {keyText, keyLength}; }
    std::string_view value() const { return {keyText + valueOffset, valueLength}; }

    const char* keyText;
    uint32_t valueOffset;  // from keyText to the value's first byte
    uint16_t keyLength;    // at most kMaxMapKeyBytes
    uint16_t valueLength;  // at most kMaxMapValueBytes
    uint32_t line;         // of the key's opening quote, from 1
    uint32_t column;       // in bytes, from 1
};
static_assert(kMaxMapKeyBytes <= UINT16_MAX && kMaxMapValueBytes <= UINT16_MAX);
static_assert(sizeof(void*) != 8 || sizeof(MapKey) == 24);

// An entity's pairs in map order, a key given twice kept twice. The pairs
// belong to the parse result, which must outlive this view.
class MapKeys {
public:
    static constexpr uint32_t kNoClassname = UINT32_MAX;

    MapKeys() = default;
    // classnameAt: where the first "classname" pair stands among them, as
    // the reader saw it (kNoClassname: nowhere).
    MapKeys(const MapKey* first, std::size_t count, uint32_t classnameAt)
        : first_(first), count_(static_cast<uint32_t>(count)), classnameAt_(classnameAt) {}
    const MapKey* begin() const { return first_; }
    const MapKey* end() const { return first_ + count_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const MapKey& operator[](std::size_t at) const { return first_[at]; }
    // The first pair with exactly this key, or null.
    const MapKey* Find(std::string_view key) const;
    // What Find("classname") finds, without the search: every entity is
    // asked for its class, often more than once, and the search reads key
    // texts spread over the whole map.
    const MapKey* Classname() const {
        return classnameAt_ == kNoClassname ? nullptr : first_ + classnameAt_;
    }

private:
    const MapKey* first_ = nullptr;
    uint32_t count_ = 0;
    uint32_t classnameAt_ = kNoClassname;  // in what was padding: no larger a view
};
static_assert(sizeof(void*) != 8 || sizeof(MapKeys) == 16);

// Where a brush or patch block stands in the map's bytes, from its '{' to
// past its '}', for the readers of its planes and points (BrushPlanes.h).
struct MapBlock {
    std::size_t begin;
    std::size_t end;
    uint32_t entity;  // index in the parse result's entities
    uint32_t line;    // of the '{', from 1
    bool patch;
};

struct MapEntity {
    MapKeys keys;
    // Where the entity's '{' stands, both from 1; the column counts bytes.
    uint32_t line = 0;
    uint32_t column = 0;
};

// Move-only: the entities' views point into the storage held here.
struct MapParseResult {
    bool ok = false;
    std::vector<MapEntity> entities;  // empty unless ok
    std::size_t brushBlocks = 0;      // 0 unless ok
    std::size_t patchBlocks = 0;      // blocks opening with patchDef2 or patchDef3
    std::vector<MapBlock> blocks;     // every block, in map order; empty unless ok
    // The bytes the blocks' offsets count from; they belong to the caller
    // for ParseMap, to the result otherwise.
    std::string_view text;
    // The number of the map's "Version N" line; 0 when it has none.
    int32_t version = 0;
    // Unless ok: "file:line:column: expected ..., found ..." and at times
    // "; hint: ..." with what most likely caused it. For a text, block or
    // entity still open at the end of the input, the place is where it was
    // opened; for a key without a value, the key; otherwise it is the token
    // that does not fit.
    std::string error;
    // The same in parts: the place (0 and 0 for a file that could not be
    // read) and the message after it.
    uint32_t errorLine = 0;
    uint32_t errorColumn = 0;
    std::string errorMessage;
    // "file:line:column: warning: ..." for what the reader took but a
    // person should know: a UTF-8 byte-order mark before the first token,
    // NUL bytes that run from the last entity to the end (the padding of
    // a dumped entity text). Empty unless ok.
    std::vector<std::string> warnings;

    // The map's bytes when the parse owns them (ParseMapText, ParseMapFile):
    // then the texts are terminated in place and may be written through
    // MutableText. Empty for ParseMap, whose views point into the caller's
    // text.
    OwnedBytes bytes;
    // The pairs, in blocks that never move once filled.
    std::vector<std::unique_ptr<MapKey[]>> keyBlocks;

    bool OwnsText() const { return !bytes.empty(); }
    // The writable bytes behind a text of an owning parse.
    char* MutableText(std::string_view text) { return bytes.data() + (text.data() - bytes.data()); }
};

// Reads text in one pass without looking past its end, and without writing
// to it: text need not be terminated, and the keys point into it, so it
// must outlive the result. fileName only prefixes the error. A map of more
// than maxEntities entities fails at the '{' of the first one too many,
// "file:line:column: expected at most N entities (--max-entities raises
// it)", before it is read on.
MapParseResult ParseMap(std::string_view text, std::string_view fileName,
                        std::size_t maxEntities = kDefaultMaxMapEntities) noexcept;

// Takes the bytes and parses them in place: every key and value is
// terminated where its closing quote stood.
MapParseResult ParseMapText(std::string bytes, std::string_view fileName,
                            std::size_t maxEntities = kDefaultMaxMapEntities) noexcept;

// A std::string about to go away is taken rather than viewed, so that the
// keys do not outlive their bytes. (Only an rvalue std::string deduces
// Text as std::string; everything else takes the viewing overload.)
template <typename Text, typename = std::enable_if_t<std::is_same_v<Text, std::string>>>
MapParseResult ParseMap(Text&& text, std::string_view fileName,
                        std::size_t maxEntities = kDefaultMaxMapEntities) noexcept {
    return ParseMapText(std::move(text), fileName, maxEntities);
}

// Reads the whole file at path, at most maxBytes of it, into one buffer and
// parses it in place under that name. A file that cannot be read fails with
// ReadWholeFile's "path: ..." message.
MapParseResult ParseMapFile(const std::string& path, std::size_t maxBytes = kDefaultInputLimitBytes,
                            std::size_t maxEntities = kDefaultMaxMapEntities) noexcept;

}  // namespace vekHost

#endif  // VEKHOST_MAPFILE_MAPPARSER_H
