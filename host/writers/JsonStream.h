// JsonStream.h - JSON written as it is made, laid out as nlohmann's
// dump(2) lays out the whole document.
//
// A report of a large map holds millions of values; as one nlohmann tree
// it takes several times the memory of the run itself. Here only one value
// at a time is a tree: containers are opened and closed on the stream, and
// each value put into them is dumped and indented to its depth.
#ifndef VEKHOST_WRITERS_JSONSTREAM_H
#define VEKHOST_WRITERS_JSONSTREAM_H

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vekHost {

class JsonStream {
public:
    using Json = nlohmann::ordered_json;

    // out stays the caller's; nothing is closed.
    explicit JsonStream(std::FILE* out) : out_(out) {}
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    // In an object every item is a Key followed by a value or a container.
    void Key(std::string_view key);
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // One value, whole. Texts that are not UTF-8 have their bad bytes
    // replaced.
    void Value(const Json& value);

    // Ends the document with a line break and flushes: false when anything
    // could not be written.
    bool Finish();

private:
    void BeforeItem();
    void Open(char bracket);
    void Close(char bracket);
    void Write(std::string_view text);
    void WriteIndented(const std::string& text);
    void NewLine();

    std::FILE* out_;
    // One per open container: whether anything is in it yet.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

}  // namespace vekHost

#endif  // VEKHOST_WRITERS_JSONSTREAM_H
