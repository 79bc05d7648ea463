// The map reader: one forward pass over the bytes, tracking line and column
// so that errors and warnings can point at the key or the fault. Keys and
// values stay where they are in the bytes.
#include "mapfile/MapParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>

#include "common/OutOfMemoryMessage.h"
#include "common/ReadWholeFile.h"
#include "common/QuotedExcerpt.h"
#include "mapfile/MapKeyValues.h"
#include "mapfile/MapWords.h"

namespace vekHost {

namespace {

// What a byte means to the scanners. The block skipper treats kBlank like
// kPlain, so both come first and one comparison skips them together.
enum ByteClass : uint8_t {
    kPlain,
    kBlank,     // space, tab
    kLineFeed,  // LF or CR: a CR LF is one line end, a CR alone another
    kQuote,
    kOpen,
    kClose,
    kSlash,
    kNul,
    kSemicolon,
};

constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> classes{};
    classes[static_cast<unsigned char>(' ')] = kBlank;
    classes[static_cast<unsigned char>('\t')] = kBlank;
    classes[static_cast<unsigned char>('\r')] = kLineFeed;
    classes[static_cast<unsigned char>('\n')] = kLineFeed;
    classes[static_cast<unsigned char>('"')] = kQuote;
    classes[static_cast<unsigned char>('{')] = kOpen;
    classes[static_cast<unsigned char>('}')] = kClose;
    classes[static_cast<unsigned char>('/')] = kSlash;
    classes[static_cast<unsigned char>(';')] = kSemicolon;
    classes[0] = kNul;
    return classes;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

// The bytes that end the scan of a text's inside.
constexpr std::array<bool, 256> MakeTextStops() {
    std::array<bool, 256> stops{};
    stops[static_cast<unsigned char>('"')] = true;
    stops[static_cast<unsigned char>('\n')] = true;
    stops[static_cast<unsigned char>('\r')] = true;
    stops[0] = true;
    return stops;
}
constexpr std::array<bool, 256> kTextStops = MakeTextStops();

// The bytes that end a run of brush or patch text: everything else in a
// block is skipped eight bytes to a comparison. Bytes, not bools, so that
// eight of them are or-ed without a branch.
constexpr std::array<uint8_t, 256> MakeBlockStops() {
    std::array<uint8_t, 256> stops{};
    for (char c : {'\n', '\r', '"', '{', '}', '/', ';', '\0'})
        stops[static_cast<unsigned char>(c)] = 1;
    return stops;
}
constexpr std::array<uint8_t, 256> kBlockStops = MakeBlockStops();

// The first block holds few pairs so that small maps stay small; each
// next block doubles, up to a size whose last, partly used block costs
// nothing next to the map.
constexpr std::size_t kFirstKeyBlock = 64;
constexpr std::size_t kLargestKeyBlock = 16384;

// The share of the map, 1 in this many bytes, read before the entity list
// is sized for the rest.
constexpr std::size_t kEntitySampleShare = 64;

constexpr std::string_view kPatchWords[] = {"patchDef2", "patchDef3"};
constexpr std::string_view kBrushWords[] = {"brushDef", "brushDef3", "patchDef2", "patchDef3"};
constexpr std::string_view kVersionWord = "Version";
constexpr std::string_view kModelKey = "model";
constexpr std::string_view kClassnameKey = "classname";

class Parser {
public:
    // writable is text's own bytes when the texts are to be terminated in
    // place, else null.
    Parser(std::string_view text, char* writable, std::string_view fileName,
           std::size_t maxEntities, MapParseResult* result)
        : text_(text),
          writable_(writable),
          fileName_(fileName),
          maxEntities_(maxEntities),
          result_(result) {}

    bool Run() {
        result_->text = text_;  // what the blocks' offsets count in
        SkipByteOrderMark();
        for (;;) {
            if (!SkipSpace()) return false;
            if (pos_ == text_.size()) return true;
            switch (ClassAt(pos_)) {
            case kOpen:
                if (result_->entities.size() >= maxEntities_) return FailTooMany();
                if (!ReadEntity()) return false;
                break;
            case kClose:
                return FailHere("expected '{' to open an entity, found '}' with no entity open");
            case kSlash: return FailHere(Found("expected '//' to start a comment"));
            case kNul: return IsPaddingFromHere() || FailHere(kNulMessage);
            default:
                if (StartsWithWord(kVersionWord)) {
                    if (result_->entities.empty() && !sawVersion_) {
                        if (!ReadVersion()) return false;
                        break;
                    }
                    return FailHere(Found("expected '{' to open an entity") +
                                    "; hint: a map's one Version line stands before its first "
                                    "entity");
                }
                return FailHere(Found("expected '{' to open an entity"));
            }
        }
    }

private:
    static constexpr std::string_view kNulMessage = "expected text, found a NUL byte";
    static constexpr std::string_view kOutsideHint =
        "; hint: a brush or patch stands inside an entity, between its braces; this one stands "
        "outside any (a fragment an editor copied?)";
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    // Editors on some systems open a UTF-8 file with the mark EF BB BF. It
    // is no token: the column after it is column 1, as the editor shows it.
    void SkipByteOrderMark() {
        if (text_.substr(0, kByteOrderMark.size()) != kByteOrderMark) return;
        pos_ = kByteOrderMark.size();
        lineStart_ = pos_;
        Warn(1, 1, "the map opens with a UTF-8 byte-order mark, which is skipped");
    }

    // A compiled level's entity text dumped raw ends in the NUL bytes that
    // pad it to its stored size. NUL bytes that run from here to the end
    // are that padding; a NUL with anything after it is a fault.
    bool IsPaddingFromHere() {
        for (std::size_t at = pos_; at < text_.size(); ++at)
            if (text_[at] != '\0') return false;
        std::string message = "the map ends in ";
        AppendNumber(&message, text_.size() - pos_);
        message += text_.size() - pos_ == 1 ? " NUL byte" : " NUL bytes";
        message += ", read as padding";
        Warn(line_, ColumnOf(pos_), message);
        pos_ = text_.size();
        return true;
    }

    uint8_t ClassAt(std::size_t at) const {
        return kClasses[static_cast<unsigned char>(text_[at])];
    }
    std::size_t ColumnOf(std::size_t at) const { return at - lineStart_ + 1; }
    bool IsCommentAt(std::size_t at) const {
        return at + 1 < text_.size() && text_[at] == '/' && text_[at + 1] == '/';
    }

    // Blanks, line feeds and comments up to the next token or the end.
    bool SkipSpace() {
        const std::size_t size = text_.size();
        while (pos_ < size) {
            uint8_t c = ClassAt(pos_);
            if (c == kBlank) {
                ++pos_;
            } else if (c == kLineFeed) {
                SkipLineEnd();
            } else if ((c == kSlash && IsCommentAt(pos_)) || c == kSemicolon) {
                if (!SkipComment()) return false;
            } else {
                break;
            }
        }
        return true;
    }

    // What stands at pos_, for a message: "<expected>, found 'token'" (the
    // run of bytes up to the next blank), or the end of its line or of the
    // map, or a comment.
    std::string Found(std::string_view expected) const {
        std::string message(expected);
        message += ", found ";
        if (pos_ >= text_.size()) {
            message += "the end of the map";
        } else if (ClassAt(pos_) == kLineFeed) {
            message += "the end of the line";
        } else if (IsCommentAt(pos_) || ClassAt(pos_) == kSemicolon) {
            message += "a comment";
        } else {
            AppendQuotedExcerpt(&message, text_.substr(pos_, WordEnd(text_, pos_) - pos_), '\'');
        }
        return message;
    }

    // "Version N", which opens the files of the editors that write brushDef3
    // brushes, read up to its number; pos_ at its 'V'.
    bool ReadVersion() {
        sawVersion_ = true;
        pos_ += kVersionWord.size();
        while (pos_ < text_.size() && ClassAt(pos_) == kBlank) ++pos_;
        const std::size_t end = WordEnd(text_, pos_);
        int32_t version = 0;
        const char* first = text_.data() + pos_;
        const auto read = std::from_chars(first, text_.data() + end, version);
        if (end == pos_ || read.ec != std::errc() || read.ptr != text_.data() + end || version < 0)
            return FailHere(Found("expected a format version number from 0 to 2147483647 after "
                                  "'Version', on its line"));
        result_->version = version;
        pos_ = end;
        return true;
    }

    // From the first '/' or the ';' up to, not over, the line end, so that
    // the callers count every line end in one place.
    bool SkipComment() {
        const std::size_t size = text_.size();
        std::size_t i = pos_ + (text_[pos_] == ';' ? 1 : 2);
        while (i < size && text_[i] != '\n' && text_[i] != '\r') {
            if (text_[i] == '\0') {
                pos_ = i;
                return FailHere(kNulMessage);
            }
            ++i;
        }
        pos_ = i;
        return true;
    }

    // Over the LF, CR or CR LF at pos_. Files from old Mac editors end
    // their lines in CR alone; counting only LFs would put their whole
    // text on line 1.
    void SkipLineEnd() {
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        ++line_;
        lineStart_ = pos_;
    }

    // From the opening quote to past the closing one. Texts never span
    // lines, so line_ and lineStart_ stay valid for the opening quote.
    // terminate: write a NUL over the closing quote when the bytes are ours.
    bool ReadText(std::string_view* inside, bool terminate) {
        const std::size_t open = pos_;
        const std::size_t size = text_.size();
        const char* const bytes = text_.data();
        std::size_t i = open + 1;
        while (i < size && !kTextStops[static_cast<unsigned char>(bytes[i])]) ++i;
        if (i == size || text_[i] == '\n' || text_[i] == '\r') {
            return Fail(line_, ColumnOf(open), "expected '\"' to close the text opened here");
        }
        if (text_[i] == '\0') {
            pos_ = i;
            return FailHere(kNulMessage);
        }
        *inside = text_.substr(open + 1, i - open - 1);
        if (terminate && writable_ != nullptr) writable_[i] = '\0';
        pos_ = i + 1;
        return true;
    }

    bool ReadEntity() {
        MapEntity entity;
        entityLine_ = line_;
        entityColumn_ = ColumnOf(pos_);
        entity.line = static_cast<uint32_t>(entityLine_);
        entity.column = static_cast<uint32_t>(entityColumn_);
        ++pos_;
        entityFirstKey_ = usedKeys_;
        classnameAt_ = MapKeys::kNoClassname;
        for (;;) {
            if (!SkipSpace()) return false;
            if (pos_ == text_.size()) return FailEntityOpen();
            switch (ClassAt(pos_)) {
            case kClose: {
                ++pos_;
                // An entity without pairs points at none, not into a block
                // that a later entity may outgrow and free.
                const std::size_t pairs = usedKeys_ - entityFirstKey_;
                entity.keys = MapKeys(pairs == 0 ? nullptr : keyBlock_ + entityFirstKey_, pairs,
                                      classnameAt_);
                result_->entities.push_back(entity);
                if (!entitiesSized_ && pos_ >= text_.size() / kEntitySampleShare) SizeEntities();
                return true;
            }
            case kOpen:
                // Where a key may stand, a brace glued to a word is a brush
                // face's texture name cut off its line.
                if (BraceBeginsWord(text_, pos_))
                    return FailHere(Found(kKeyExpected) +
                                    "; hint: a name that begins with '{' is a texture's, which "
                                    "stands in a brush's face line after its three points");
                if (!SkipBlock()) return false;
                break;
            case kQuote:
                if (!ReadPair()) return false;
                break;
            case kSlash: return FailHere(Found("expected '//' to start a comment"));
            case kNul: return FailHere(kNulMessage);
            default: return FailHere(Found(kKeyExpected) + BrushHint(usedKeys_ == entityFirstKey_));
            }
        }
    }

    // Growing the entity list by doubling moves and faults it in again and
    // again; on a large map that costs a fifth of the parse. Once a share
    // of the bytes is read, room for the rest is taken at the density seen
    // so far, with an eighth to spare. Room left over is never touched, and
    // a map that turns out denser grows as before, as it does when the
    // room cannot be had.
    void SizeEntities() {
        entitiesSized_ = true;
        std::vector<MapEntity>& entities = result_->entities;
        const double seen = static_cast<double>(entities.size());
        // Never past the limit, which fails the map first.
        const double expected =
            std::min(seen * static_cast<double>(text_.size()) / static_cast<double>(pos_) * 1.125,
                     static_cast<double>(maxEntities_));
        if (expected <= static_cast<double>(entities.capacity())) return;
        try {
            entities.reserve(static_cast<std::size_t>(expected));
        } catch (const std::exception&) {}
    }

    // Refused as the count is passed, so the cost stops there too.
    bool FailTooMany() {
        std::string message = "expected at most ";
        AppendNumber(&message, maxEntities_);
        message += maxEntities_ == 1 ? " entity" : " entities";
        message += " (--max-entities raises it)";
        return FailHere(message);
    }

    static constexpr std::string_view kKeyExpected = "expected a quoted key, '{' or '}'";

    // Why a face line or a brush keyword stands where a key may: in an
    // entity that has no pairs yet, it is most likely a brush outside any
    // entity; after pairs, a brush whose own '{' is missing.
    std::string BrushHint(bool noPairsYet) const {
        bool brushWord = text_[pos_] == '(';
        for (std::string_view word : kBrushWords) brushWord = brushWord || StartsWithWord(word);
        if (!brushWord) return {};
        if (noPairsYet) return std::string(kOutsideHint);
        return "; hint: a brush's faces stand between the brush's own braces, inside the entity's";
    }

    bool FailEntityOpen() {
        return Fail(entityLine_, entityColumn_, "expected '}' to close the entity opened here");
    }

    bool ReadPair() {
        const std::size_t keyLine = line_;
        const std::size_t keyColumn = ColumnOf(pos_);
        std::string_view key;
        if (!ReadText(&key, true)) return false;
        if (key.size() > kMaxMapKeyBytes) {
            return Fail(line_, keyColumn, LimitMessage("a key", kMaxMapKeyBytes, nullptr));
        }
        // Editors and compilers write a pair on one line, so a key whose
        // line holds no value after it is the fault, wherever the next
        // text stands: taking that text as the value would pair two keys
        // that both lack one, and point at the wrong one.
        while (pos_ < text_.size() && ClassAt(pos_) == kBlank) ++pos_;
        const uint8_t c = pos_ == text_.size() ? uint8_t{kLineFeed} : ClassAt(pos_);
        if (c == kNul) return FailHere(kNulMessage);
        if (c != kQuote) {
            std::string message = "expected a value after key \"";
            message += key;
            message += "\" on the same line";
            return Fail(keyLine, keyColumn, Found(message));
        }
        const std::size_t valueColumn = ColumnOf(pos_);
        std::string_view value;
        if (!ReadText(&value, true)) return false;
        if (value.size() > kMaxMapValueBytes) {
            return Fail(line_, valueColumn, LimitMessage("a value", kMaxMapValueBytes, &key));
        }
        int32_t model = 0;
        if (key == kModelKey && LooksLikeBrushModel(value) && !ParseBrushModel(value, &model)) {
            return Fail(line_, valueColumn,
                        "expected a brush model number from 0 to 2147483647 after key \"model\"");
        }
        const std::size_t valueOffset = static_cast<std::size_t>(value.data() - key.data());
        if ((static_cast<uint64_t>(valueOffset) >> 32) != 0) {
            return Fail(line_, valueColumn, "expected a value within 4 GiB of its key");
        }
        if (classnameAt_ == MapKeys::kNoClassname && key == kClassnameKey)
            classnameAt_ = static_cast<uint32_t>(usedKeys_ - entityFirstKey_);
        MapKey& pair = NewKey();
        pair.keyText = key.data();
        pair.valueOffset = static_cast<uint32_t>(valueOffset);
        pair.keyLength = static_cast<uint16_t>(key.size());
        pair.valueLength = static_cast<uint16_t>(value.size());
        pair.line = static_cast<uint32_t>(keyLine);
        pair.column = static_cast<uint32_t>(keyColumn);
        return true;
    }

    // Room for one more pair of the open entity, whose pairs stay together
    // in one block.
    MapKey& NewKey() {
        if (usedKeys_ == blockKeys_) {
            const std::size_t open = usedKeys_ - entityFirstKey_;
            std::size_t size = blockKeys_ == 0 ? kFirstKeyBlock : blockKeys_ * 2;
            if (size > kLargestKeyBlock) size = kLargestKeyBlock;
            if (size < open * 2) size = open * 2;
            std::unique_ptr<MapKey[]> block(new MapKey[size]);
            for (std::size_t i = 0; i < open; ++i) block[i] = keyBlock_[entityFirstKey_ + i];
            keyBlock_ = block.get();
            // A block that held only the open entity's pairs is no one's
            // now: kept, an entity of millions of pairs would leave behind
            // as many again in the blocks it outgrew.
            if (entityFirstKey_ == 0 && !result_->keyBlocks.empty()) {
                result_->keyBlocks.back() = std::move(block);
            } else {
                result_->keyBlocks.push_back(std::move(block));
            }
            blockKeys_ = size;
            entityFirstKey_ = 0;
            usedKeys_ = open;
        }
        return keyBlock_[usedKeys_++];
    }

    static std::string LimitMessage(std::string_view what, std::size_t limit,
                                    const std::string_view* key) {
        std::string message = "expected ";
        message += what;
        message += " of at most ";
        AppendNumber(&message, limit);
        message += " bytes";
        if (key != nullptr) {
            message += " after key \"";
            message += *key;
            message += '"';
        }
        return message;
    }

    bool StartsWithWord(std::string_view word) const {
        if (text_.compare(pos_, word.size(), word) != 0) return false;
        std::size_t after = pos_ + word.size();
        return after == text_.size() || ClassAt(after) != kPlain;
    }

    // From the '{' to past its matching '}'. Only the outermost block is
    // counted; the braces inside a patch are its own structure.
    bool SkipBlock() {
        const std::size_t openAt = pos_;
        const std::size_t openLine = line_;
        const std::size_t openColumn = ColumnOf(pos_);
        ++pos_;
        if (!SkipSpace()) return false;
        // No brush or patch opens with a text: an entity's pairs do. The
        // entity around it is the one missing its '}'.
        if (pos_ < text_.size() && ClassAt(pos_) == kQuote) {
            std::string message = Found("expected a brush or a patch");
            message += "; hint: the entity opened at ";
            AppendNumber(&message, entityLine_);
            message += ':';
            AppendNumber(&message, entityColumn_);
            message += " may lack its closing '}'";
            return Fail(openLine, openColumn, message);
        }
        bool patch = false;
        for (std::string_view word : kPatchWords) patch = patch || StartsWithWord(word);

        const std::size_t size = text_.size();
        std::size_t depth = 1;
        const char* const bytes = text_.data();
        while (pos_ < size) {
            // Brush lines are almost all plain bytes: run over them eight at
            // a time with a local index the compiler keeps in a register.
            std::size_t i = pos_;
            while (i + 8 <= size && !IsBlockStopIn8(bytes + i)) i += 8;
            while (i < size && !kBlockStops[static_cast<unsigned char>(bytes[i])]) ++i;
            pos_ = i;
            if (i == size) break;
            switch (ClassAt(i)) {
            case kLineFeed: SkipLineEnd(); break;
            case kQuote: {
                std::string_view ignored;
                if (!ReadText(&ignored, false)) return false;
                break;
            }
            case kOpen:
                if (BraceBeginsWord(text_, i)) {
                    pos_ = WordEnd(text_, i);  // a texture name such as "{fence"
                } else {
                    ++depth;
                    ++pos_;
                }
                break;
            case kSemicolon:
                if (SemicolonBeginsComment(text_, i)) {
                    if (!SkipComment()) return false;
                } else {
                    ++pos_;
                }
                break;
            case kClose:
                ++pos_;
                if (--depth == 0) {
                    ++(patch ? result_->patchBlocks : result_->brushBlocks);
                    result_->blocks.push_back(
                        MapBlock{openAt, pos_, static_cast<uint32_t>(result_->entities.size()),
                                 static_cast<uint32_t>(openLine), patch});
                    return true;
                }
                break;
            case kSlash:
                if (IsCommentAt(pos_)) {
                    if (!SkipComment()) return false;
                } else {
                    ++pos_;  // texture paths hold single slashes
                }
                break;
            default:  // kNul
                return FailHere(kNulMessage);
            }
        }
        return Fail(openLine, openColumn, "expected '}' to close the block opened here");
    }

    static bool IsBlockStopIn8(const char* at) {
        const auto* b = reinterpret_cast<const unsigned char*>(at);
        return (kBlockStops[b[0]] | kBlockStops[b[1]] | kBlockStops[b[2]] | kBlockStops[b[3]] |
                kBlockStops[b[4]] | kBlockStops[b[5]] | kBlockStops[b[6]] | kBlockStops[b[7]]) != 0;
    }

    bool FailHere(std::string_view message) { return Fail(line_, ColumnOf(pos_), message); }

    void Warn(std::size_t line, std::size_t column, std::string_view message) {
        std::string warning(fileName_);
        warning += ':';
        AppendNumber(&warning, line);
        warning += ':';
        AppendNumber(&warning, column);
        warning += ": warning: ";
        warning += message;
        result_->warnings.push_back(std::move(warning));
    }

    bool Fail(std::size_t line, std::size_t column, std::string_view message) {
        std::string& error = result_->error;
        error.assign(fileName_.data(), fileName_.size());
        error += ':';
        AppendNumber(&error, line);
        error += ':';
        AppendNumber(&error, column);
        error += ": ";
        error += message;
        result_->errorLine = static_cast<uint32_t>(line);
        result_->errorColumn = static_cast<uint32_t>(column);
        result_->errorMessage.assign(message.data(), message.size());
        return false;
    }

    static void AppendNumber(std::string* out, std::size_t number) {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out->append(digits, end);
    }

    std::string_view text_;
    char* writable_;
    std::string_view fileName_;
    std::size_t maxEntities_;
    MapParseResult* result_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    std::size_t entityLine_ = 0;
    std::size_t entityColumn_ = 0;
    bool entitiesSized_ = false;
    bool sawVersion_ = false;
    // The block the pairs go to, and the open entity's first pair in it.
    MapKey* keyBlock_ = nullptr;
    std::size_t blockKeys_ = 0;
    std::size_t usedKeys_ = 0;
    std::size_t entityFirstKey_ = 0;
    uint32_t classnameAt_ = MapKeys::kNoClassname;  // among the open entity's pairs
};

void Discard(MapParseResult* result) {
    result->ok = false;
    std::vector<MapEntity>().swap(result->entities);
    std::vector<std::unique_ptr<MapKey[]>>().swap(result->keyBlocks);
    result->bytes.Clear();
    std::vector<std::string>().swap(result->warnings);
    result->brushBlocks = 0;
    result->patchBlocks = 0;
    result->version = 0;
    std::vector<MapBlock>().swap(result->blocks);
    result->text = {};
}

// writable is null, or text's own bytes to be terminated in place.
void Parse(std::string_view text, char* writable, std::string_view fileName,
           std::size_t maxEntities, MapParseResult* result) noexcept {
    OutOfMemoryMessage outOfMemory(&result->error, fileName, "reading the map");
    try {
        Parser parser(text, writable, fileName, maxEntities, result);
        result->ok = parser.Run();
    } catch (const std::exception&) {
        // The entities read so far go first: they are what took the memory.
        Discard(result);
        outOfMemory.Write();
    }
    if (!result->ok) Discard(result);
}

}  // namespace

const MapKey* MapKeys::Find(std::string_view key) const {
    for (const MapKey& pair : *this)
        if (pair.key() == key) return &pair;
    return nullptr;
}

MapParseResult ParseMap(std::string_view text, std::string_view fileName,
                        std::size_t maxEntities) noexcept {
    MapParseResult result;
    Parse(text, nullptr, fileName, maxEntities, &result);
    return result;
}

namespace {

MapParseResult ParseOwned(OwnedBytes bytes, std::string_view fileName,
                          std::size_t maxEntities) noexcept {
    MapParseResult result;
    result.bytes = std::move(bytes);
    OwnedBytes& owned = result.bytes;
    Parse(std::string_view(owned.data(), owned.size()), owned.data(), fileName, maxEntities,
          &result);
    return result;
}

}  // namespace

MapParseResult ParseMapText(std::string bytes, std::string_view fileName,
                            std::size_t maxEntities) noexcept {
    OwnedBytes owned;
    MapParseResult result;
    OutOfMemoryMessage outOfMemory(&result.error, fileName, "reading the map");
    // Taking over a short string gives it heap room, so that the views
    // stay valid when the result moves.
    try {
        owned = OwnedBytes(std::move(bytes));
    } catch (const std::exception&) {
        outOfMemory.Write();
        return result;
    }
    return ParseOwned(std::move(owned), fileName, maxEntities);
}

MapParseResult ParseMapFile(const std::string& path, std::size_t maxBytes,
                            std::size_t maxEntities) noexcept {
    OwnedBytes contents;
    MapParseResult result;
    if (!ReadWholeFile(path, &contents, &result.error, maxBytes)) {
        // "path: why", placed nowhere in the file.
        const std::string_view error = result.error;
        result.errorMessage = error.substr(error.compare(0, path.size(), path) == 0 &&
                                                   error.compare(path.size(), 2, ": ") == 0
                                               ? path.size() + 2
                                               : 0);
        return result;
    }
    return ParseOwned(std::move(contents), path, maxEntities);
}

}  // namespace vekHost
