// Reading a block's planes or control points: a small tokenizer over the
// block's bytes and the numeric groups at the top level of its face list.
#include "mapfile/BrushPlanes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "mapfile/MapWords.h"

namespace vekHost {

namespace {

// The bytes that may end a word: blanks, braces, a quote, a slash (when a
// second one follows).
constexpr std::array<bool, 256> MakeStops() {
    std::array<bool, 256> stops{};
    for (char c : {' ', '\t', '\r', '\n', '{', '}', '"', '/'})
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}
constexpr std::array<bool, 256> kStops = MakeStops();

class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    // The next token, or empty at the end. Braces are tokens of their own
    // unless a word byte follows a '{' (MapWords.h); a quoted text is one
    // token, quotes included.
    std::string_view Next() {
        SkipSpace();
        if (pos_ >= text_.size()) return {};
        const std::size_t start = pos_;
        const char c = text_[pos_];
        if (c == '{' && BraceBeginsWord(text_, pos_)) {
            pos_ = WordEnd(text_, pos_);  // a texture name such as "{fence"
        } else if (c == '{' || c == '}') {
            ++pos_;
        } else if (c == '"') {
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"' && !IsLineEnd(text_[pos_])) ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '"') ++pos_;
        } else {
            const std::size_t size = text_.size();
            while (pos_ < size && (!kStops[static_cast<unsigned char>(text_[pos_])] ||
                                   (text_[pos_] == '/' && !IsCommentAt(pos_))))
                ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }
    std::string_view Peek() {
        const std::size_t saved = pos_;
        const std::string_view token = Next();
        pos_ = saved;
        return token;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || IsLineEnd(c); }
    // As the map reader has them: LF, CR LF or a CR alone.
    static bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
    bool IsCommentAt(std::size_t at) const {
        return at + 1 < text_.size() && text_[at] == '/' && text_[at + 1] == '/';
    }
    void SkipSpace() {
        while (pos_ < text_.size()) {
            if (IsSpace(text_[pos_])) {
                ++pos_;
            } else if (IsCommentAt(pos_) ||
                       (text_[pos_] == ';' && SemicolonBeginsComment(text_, pos_))) {
                while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
            } else {
                break;
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// A whole number of at most 15 digits, as nearly every coordinate an
// editor writes is: exact in a double, so summed digit by digit to the
// value from_chars gives. False for anything else, which from_chars reads.
bool ReadWholeNumber(std::string_view token, double* out) {
    const bool negative = !token.empty() && token[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (token.size() <= first || token.size() - first > 15) return false;
    int64_t whole = 0;
    for (std::size_t at = first; at < token.size(); ++at) {
        const unsigned digit = static_cast<unsigned char>(token[at]) - unsigned{'0'};
        if (digit > 9) return false;
        whole = whole * 10 + digit;
    }
    const double magnitude = static_cast<double>(whole);
    *out = negative ? -magnitude : magnitude;
    return true;
}

bool ReadNumber(std::string_view token, double* out) {
    if (ReadWholeNumber(token, out)) return true;
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    double number = 0.0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), number);
    if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return false;
    if (!std::isfinite(number)) return false;
    *out = number;
    return true;
}

// What a parenthesised group at the top level holds.
struct Group {
    bool numeric = true;  // numbers only, no inner group
    std::size_t count = 0;
    double numbers[8] = {};
};

// From past the '(' to past its ')'. False when the block ends first.
bool ReadGroup(Tokens* tokens, Group* group) {
    int depth = 1;
    for (;;) {
        const std::string_view token = tokens->Next();
        if (token.empty() || token == "{" || token == "}") return false;
        if (token == "(") {
            ++depth;
            group->numeric = false;
        } else if (token == ")") {
            if (--depth == 0) return true;
        } else if (depth == 1) {
            double number = 0.0;
            if (!ReadNumber(token, &number)) {
                group->numeric = false;
            } else if (group->count < 8) {
                group->numbers[group->count] = number;
            }
            ++group->count;
        }
    }
}

std::string_view Unquoted(std::string_view token) {
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
        return token.substr(1, token.size() - 2);
    return token;
}

BlockPoint PointOf(const Group& group) {
    return BlockPoint{group.numbers[0], group.numbers[1], group.numbers[2]};
}

// The faces from here to the closing '}' of the face list.
bool ReadFaces(Tokens* tokens, BlockForm form, BlockShape* shape) {
    BlockFace face;
    int points = 0;
    bool textureNext = false;  // the last face's texture is the next word
    for (;;) {
        const std::string_view token = tokens->Next();
        if (token.empty() || token == "{") return false;
        if (token == "}") return points == 0;
        if (token != "(") {  // textures, brackets and their numbers
            if (textureNext) shape->faces.back().texture = Unquoted(token);
            textureNext = false;
            continue;
        }
        Group group;
        if (!ReadGroup(tokens, &group)) return false;
        if (!group.numeric) {
            if (points != 0) return false;  // a texture matrix inside a face's points
            continue;
        }
        textureNext = false;  // a face without a texture before the next one
        if (form == BlockForm::kBrushDef3) {
            if (group.count != 4) return false;
            face.points[0] = PointOf(group);
            face.d = group.numbers[3];
            face.equation = true;
            shape->faces.push_back(face);
            textureNext = true;
            continue;
        }
        if (group.count != 3) return false;
        face.points[points++] = PointOf(group);
        if (points == 3) {
            shape->faces.push_back(face);
            points = 0;
            textureNext = true;
        }
    }
}

// A patch's groups: the first is its size (and subdivisions), every later
// group of numbers a control point whose first three are x y z.
bool ReadPatch(Tokens* tokens, BlockShape* shape) {
    if (tokens->Next() != "{") return false;
    bool header = true;
    int depth = 0;
    for (;;) {
        const std::string_view token = tokens->Next();
        if (token.empty() || token == "{") return false;
        if (token == "}") return depth == 0 && !shape->points.empty();
        if (token == ")") {
            if (--depth < 0) return false;
            continue;
        }
        if (token != "(") continue;  // the texture
        // An innermost group is read whole; an outer one only opens.
        if (tokens->Peek() == "(") {
            ++depth;
            continue;
        }
        Group group;
        if (!ReadGroup(tokens, &group) || !group.numeric) return false;
        if (header) {
            header = false;
            continue;
        }
        if (group.count < 3) return false;
        shape->points.push_back(PointOf(group));
    }
}

}  // namespace

bool ReadBlockShape(std::string_view block, BlockShape* shape) {
    // Cleared, not replaced: a caller reading block after block keeps the
    // lists' room.
    shape->form = BlockForm::kBrush;
    shape->faces.clear();
    shape->points.clear();
    Tokens tokens(block);
    if (tokens.Next() != "{") return false;
    const std::string_view first = tokens.Peek();
    if (first == "patchDef2" || first == "patchDef3") {
        shape->form = BlockForm::kPatch;
        tokens.Next();
        return ReadPatch(&tokens, shape) && tokens.Next() == "}";
    }
    if (first == "brushDef" || first == "brushDef3") {
        shape->form = first == "brushDef" ? BlockForm::kBrushDef : BlockForm::kBrushDef3;
        tokens.Next();
        if (tokens.Next() != "{") return false;
        return ReadFaces(&tokens, shape->form, shape) && tokens.Next() == "}";
    }
    return ReadFaces(&tokens, BlockForm::kBrush, shape);
}

}  // namespace vekHost
