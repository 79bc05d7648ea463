// JsonStream.h - JSON written as it is made, laid out as nlohmann's
// dump(2) lays out the whole document, byte for byte; or, for a page's
// data, without blanks and escaped to stand in a <script> element.
//
// A report of a large map holds millions of values; as one nlohmann tree
// it takes several times the memory of the run itself, and a tree per row
// still costs several times the text report's time. Here containers are
// opened and closed on the stream and every value is appended in place to
// one buffer, which goes out to the file a large piece at a time. The
// calls a row makes are inline: a report makes tens of millions of them.
#ifndef VEKHOST_WRITERS_JSONSTREAM_H
#define VEKHOST_WRITERS_JSONSTREAM_H

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vekHost {

// text as a JSON string, quotes included, as nlohmann's dump escapes it:
// '"', '\\' and the control characters escaped (\b \f \n \r \t, else
// \u00xx), everything else as it is, and each maximal run of bytes that is
// not UTF-8 (a stray byte, a sequence cut short) replaced by one U+FFFD.
void AppendJsonString(std::string* out, std::string_view text);

namespace jsonText {

// The most bytes the string of text takes: six for a control byte, quotes
// around.
inline std::size_t MostStringBytes(std::string_view text) { return text.size() * 6 + 2; }
// The string of text at out, which has room for MostStringBytes; returns
// past it.
char* WriteString(char* out, std::string_view text);
// The same escaped to stand inside a <script> element: a quote, a
// backslash, '<', '>', '&', DEL and the control characters escaped
// (WriteScriptEscape), each maximal run of bytes that is not UTF-8 one
// U+FFFD, everything else as it is.
char* WriteScriptString(char* out, std::string_view text);
// The float as the report writes it (see JsonStream::Float), at out, which
// has room for kMostNumberBytes; returns past it.
char* WriteFloat(char* out, float number);
char* WriteDouble(char* out, double number);
constexpr std::size_t kMostNumberBytes = 32;

constexpr std::size_t kIndentStep = 2;
constexpr std::size_t kMostIndentedDepth = 64;
// A line break and the blanks of the deepest indent; a line at depth d
// starts with the first 1 + 2 * d of them.
constexpr std::array<char, 1 + kMostIndentedDepth * kIndentStep> MakeLineStart() {
    std::array<char, 1 + kMostIndentedDepth * kIndentStep> line{};
    line[0] = '\n';
    for (std::size_t i = 1; i < line.size(); ++i) line[i] = ' ';
    return line;
}
inline constexpr auto kLineStart = MakeLineStart();

}  // namespace jsonText

// How a stream lays its values out.
enum class JsonLayout {
    kIndented,  // nlohmann's dump(2), and a line break at the end
    // No blanks and nothing at the end; strings as WriteScriptString writes
    // them: JSON that may stand in a <script> element of a page.
    kScript,
};

class JsonStream {
public:
    using Json = nlohmann::ordered_json;
    // Where the text goes a large piece at a time.
    using Sink = std::function<void(std::string_view)>;

    // out stays the caller's; nothing is closed.
    explicit JsonStream(std::FILE* out);
    // Appended to *text, which then holds the whole document.
    explicit JsonStream(std::string* text);
    // Given to sink; a stream of this kind may hold several documents with
    // Verbatim text around them, as a page holds its data blocks.
    JsonStream(Sink sink, JsonLayout layout);
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    // In an object every item is a Key followed by a value or a container.
    void Key(std::string_view key) {
        char* out = ItemStart(Room(kMostItemStartBytes + jsonText::MostStringBytes(key) + 2));
        out = WriteStringOf(out, key);
        *out++ = ':';
        if (layout_ == JsonLayout::kIndented) *out++ = ' ';
        Commit(out);
        afterKey_ = true;
    }
    // A key of printable ASCII other than '"' and '\\', as the report's
    // own names are: copied without a look at its bytes.
    void PlainKey(std::string_view key) {
        char* out = ItemStart(Room(kMostItemStartBytes + key.size() + 4));
        *out++ = '"';
        std::memcpy(out, key.data(), key.size());
        out += key.size();
        out[0] = '"';
        out[1] = ':';
        out[2] = ' ';
        Commit(out + (layout_ == JsonLayout::kIndented ? 3 : 2));
        afterKey_ = true;
    }
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // One value each.
    void Text(std::string_view text) {
        Commit(WriteStringOf(ItemStart(Room(kMostItemStartBytes + jsonText::MostStringBytes(text))),
                             text));
    }
    void Signed(long long number) {
        char* out = ItemStart(Room(kMostItemStartBytes + jsonText::kMostNumberBytes));
        Commit(std::to_chars(out, out + jsonText::kMostNumberBytes, number).ptr);
    }
    void Unsigned(unsigned long long number) {
        char* out = ItemStart(Room(kMostItemStartBytes + jsonText::kMostNumberBytes));
        Commit(std::to_chars(out, out + jsonText::kMostNumberBytes, number).ptr);
    }
    void Bool(bool value) { Word(value ? std::string_view("true") : std::string_view("false")); }
    void Null() { Word("null"); }
    // The shortest digits that read back, laid out as nlohmann lays out a
    // double ("3.0", "0.0001", "1e-05"); null when not finite.
    void Double(double number) {
        Commit(jsonText::WriteDouble(
            ItemStart(Room(kMostItemStartBytes + jsonText::kMostNumberBytes)), number));
    }
    // The float's shortest text read as a double, so 0.1f shows as 0.1
    // rather than as the double nearest the float, written as Double
    // writes that double; null when not finite.
    void Float(float number) {
        Commit(jsonText::WriteFloat(
            ItemStart(Room(kMostItemStartBytes + jsonText::kMostNumberBytes)), number));
    }
    // The float's own shortest text, as a script reads a float back
    // ("3", "0.1", "1e+20"); null when not finite.
    void ShortFloat(float number) {
        if (!std::isfinite(number)) return Null();
        char* out = ItemStart(Room(kMostItemStartBytes + jsonText::kMostNumberBytes));
        Commit(std::to_chars(out, out + jsonText::kMostNumberBytes, number).ptr);
    }
    // A PlainKey and its value, for an object of the host's own names.
    void TextField(std::string_view key, std::string_view text) {
        PlainKey(key);
        Text(text);
    }
    void SignedField(std::string_view key, long long number) {
        PlainKey(key);
        Signed(number);
    }
    void UnsignedField(std::string_view key, unsigned long long number) {
        PlainKey(key);
        Unsigned(number);
    }
    void BoolField(std::string_view key, bool value) {
        PlainKey(key);
        Bool(value);
    }
    void FloatField(std::string_view key, float number) {
        PlainKey(key);
        Float(number);
    }

    // Any value, whole, through nlohmann: for what is not worth the typed
    // calls.
    void Value(const Json& value);

    // Bytes as they are, between documents: the markup around a page's
    // data blocks, and blocks of plain text of any length, a piece at a
    // time (the page's base64 columns), never held whole.
    void Verbatim(std::string_view text);

    // Ends the document (with a line break in the indented layout) and
    // writes what is left, flushing a file: false when anything could not
    // be written.
    bool Finish();

private:
    // The buffer goes out once it cannot take the next piece.
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
    // A comma and a line at the deepest indent.
    static constexpr std::size_t kMostItemStartBytes = 2 + jsonText::kLineStart.size();
    static constexpr std::size_t kShallowLineBytes = 32;

    // Room for at least bytes more, to be written at the pointer returned
    // and closed by Commit with the end of what was written.
    char* Room(std::size_t bytes) {
        return kBufferBytes - used_ >= bytes ? buffer_.get() + used_ : RoomAfterFlush(bytes);
    }
    void Commit(const char* end) {
        if (large_.empty())
            used_ = static_cast<std::size_t>(end - buffer_.get());
        else
            CommitLarge(end);
    }
    // What stands before an item at out: nothing after a key, else a comma
    // after an earlier item and the item's own line. Returns past it.
    char* ItemStart(char* out) {
        if (afterKey_) {
            afterKey_ = false;
            return out;
        }
        if (depth_ == 0) return out;
        if (filled_[depth_ - 1] != 0) *out++ = ',';
        filled_[depth_ - 1] = 1;
        return layout_ == JsonLayout::kIndented ? LineStart(out) : out;
    }
    char* WriteStringOf(char* out, std::string_view text) const {
        return layout_ == JsonLayout::kIndented ? jsonText::WriteString(out, text)
                                                : jsonText::WriteScriptString(out, text);
    }
    // Room for kMostItemStartBytes is taken: a line of a shallow depth is
    // one fixed-size copy, which the compiler makes a move or two.
    char* LineStart(char* out) const {
        const std::size_t depth =
            depth_ < jsonText::kMostIndentedDepth ? depth_ : jsonText::kMostIndentedDepth;
        const std::size_t size = 1 + depth * jsonText::kIndentStep;
        if (size <= kShallowLineBytes)
            std::memcpy(out, jsonText::kLineStart.data(), kShallowLineBytes);
        else
            std::memcpy(out, jsonText::kLineStart.data(), size);
        return out + size;
    }
    void Word(std::string_view word) {
        char* out = ItemStart(Room(kMostItemStartBytes + word.size()));
        std::memcpy(out, word.data(), word.size());
        Commit(out + word.size());
    }
    void Open(char bracket) {
        char* out = ItemStart(Room(kMostItemStartBytes + 1));
        *out++ = bracket;
        Commit(out);
        if (filled_.size() == depth_) filled_.push_back(0);
        filled_[depth_++] = 0;
    }
    void Close(char bracket) {
        const bool filled = filled_[--depth_] != 0;
        char* out = Room(kMostItemStartBytes + 1);
        if (filled && layout_ == JsonLayout::kIndented) out = LineStart(out);
        *out++ = bracket;
        Commit(out);
    }
    char* RoomAfterFlush(std::size_t bytes);
    void CommitLarge(const char* end);
    void Flush();
    void WriteOut(const char* bytes, std::size_t size);

    std::FILE* out_ = nullptr;
    std::string* text_ = nullptr;
    Sink sink_;
    JsonLayout layout_ = JsonLayout::kIndented;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::vector<char> large_;  // a piece larger than the buffer, while it is made
    bool failed_ = false;
    // One per open container, depth_ of them: whether anything is in it yet.
    std::vector<unsigned char> filled_;
    std::size_t depth_ = 0;
    bool afterKey_ = false;
};

}  // namespace vekHost

#endif  // VEKHOST_WRITERS_JSONSTREAM_H
