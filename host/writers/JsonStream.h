// JsonStream.h - JSON written as it is made, laid out as nlohmann's
// dump(2) lays out the whole document, byte for byte.
//
// A report of a large map holds millions of values; as one nlohmann tree
// it takes several times the memory of the run itself, and a tree per row
// still costs several times the text report's time. Here containers are
// opened and closed on the stream and values are appended in place to one
// buffer, which goes out to the file a large piece at a time.
#ifndef VEKHOST_WRITERS_JSONSTREAM_H
#define VEKHOST_WRITERS_JSONSTREAM_H

#include <cstdint>
#include <cstdio>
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

class JsonStream {
public:
    using Json = nlohmann::ordered_json;

    // out stays the caller's; nothing is closed.
    explicit JsonStream(std::FILE* out);
    // Appended to *text, which then holds the whole document.
    explicit JsonStream(std::string* text);
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    // In an object every item is a Key followed by a value or a container.
    void Key(std::string_view key);
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // One value each.
    void Text(std::string_view text);
    void Signed(long long number);
    void Unsigned(unsigned long long number);
    void Bool(bool value);
    void Null();
    // null when not finite.
    void Double(double number);
    // The float's shortest text read as a double, so 0.1f shows as 0.1
    // rather than as the double nearest the float; null when not finite.
    void Float(float number);
    // Any value, whole, through nlohmann: for what is not worth the typed
    // calls.
    void Value(const Json& value);

    // Ends the document with a line break and, to a file, writes what is
    // left and flushes: false when anything could not be written.
    bool Finish();

private:
    // The buffer goes out once it cannot take the next piece.
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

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
    char* RoomAfterFlush(std::size_t bytes);
    void CommitLarge(const char* end);
    void Flush();
    void WriteOut(const char* bytes, std::size_t size);
    void Put(char c);
    void Put(std::string_view text);
    void BeforeItem();
    void Open(char bracket);
    void Close(char bracket);
    void NewLine();

    std::FILE* out_ = nullptr;
    std::string* text_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::vector<char> large_;  // a piece larger than the buffer, while it is made
    bool failed_ = false;
    // One per open container: whether anything is in it yet.
    std::vector<unsigned char> filled_;
    bool afterKey_ = false;
};

}  // namespace vekHost

#endif  // VEKHOST_WRITERS_JSONSTREAM_H
