// The autosave reader: line by line, each line on its own.
#include "params/ParamFile.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "common/OutOfMemoryMessage.h"
#include "common/ReadWholeFile.h"
#include "vekQModule.h"

namespace vekHost {

namespace {

constexpr std::string_view kSeparator = " = ";
constexpr std::string_view kModuleLine = "module =";
// Editors on some systems open a UTF-8 file with the mark EF BB BF; it is no
// part of the first line, as the map reader finds.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The module field the text is copied into, less its terminator: a longer
// text would be cut.
constexpr std::size_t kMaxModuleBytes = VEK_MODULE_SIZE - 1;
static_assert(kMaxModuleBytes == 63, "the message below states the limit");

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsBlankLine(std::string_view line) {
    for (char c : line) {
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

void AppendNumber(std::string* out, std::size_t number) {
    // A 64-bit number has at most 20 digits, so to_chars has room; it writes no terminator, hence
    // the append up to its end pointer.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out->append(digits, end);
}

// Returns false so that a caller can report and leave in one statement. Lines count from 1, so an
// otherLine of 0 means there is none to append.
bool Fail(ParamFileResult* result, std::string_view fileName, std::size_t line,
          std::string_view message, std::size_t otherLine = 0) {
    std::string& error = result->error;
    error.assign(fileName.data(), fileName.size());
    error += ':';
    AppendNumber(&error, line);
    error += ": ";
    error += message;
    if (otherLine != 0) AppendNumber(&error, otherLine);
    return false;
}

bool Parse(std::string_view text, std::string_view fileName, ParamFileResult* result) {
    std::size_t moduleLine = 0;
    std::size_t lineNumber = 0;
    // Room for every assignment the text can hold, taken at once: grown by
    // doubling, the list of a file of millions of lines would hold half as
    // many again while it moves. An assignment takes a line of at least
    // 5 bytes ("a = " and its end), the last 4. Room no line takes is never
    // touched; where it cannot be had the list grows as it would.
    const std::size_t lineEnds = static_cast<std::size_t>(
        std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r'));
    try {
        result->assignments.reserve(std::min(lineEnds, text.size() / 5) + 1);
    } catch (const std::exception&) {}
    std::size_t pos = 0;
    if (StartsWith(text, kByteOrderMark)) {
        pos = kByteOrderMark.size();
        std::string warning(fileName);
        warning += ":1:1: warning: the file opens with a UTF-8 byte-order mark, which is skipped";
        result->warnings.push_back(std::move(warning));
    }
    while (pos < text.size()) {
        ++lineNumber;
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // Over the line end: LF, CR LF or a CR alone.
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        if (line.find('\0') != std::string_view::npos) {
            return Fail(result, fileName, lineNumber, "expected text, found a NUL byte");
        }
        if (IsBlankLine(line) || StartsWith(line, "//")) continue;

        if (line == kModuleLine || StartsWith(line, "module = ")) {
            if (moduleLine != 0) {
                return Fail(result, fileName, lineNumber,
                            "expected one module line, the first is on line ", moduleLine);
            }
            const std::string_view module =
                line.substr(std::min(line.size(), kModuleLine.size() + 1));
            if (module.size() > kMaxModuleBytes) {
                return Fail(result, fileName, lineNumber,
                            "expected a module text of at most 63 characters");
            }
            moduleLine = lineNumber;
            result->hasModule = true;
            result->module.assign(module);
            continue;
        }

        std::size_t separator = line.find(kSeparator);
        if (separator == std::string_view::npos) {
            return Fail(result, fileName, lineNumber, "expected NAME = VALUE");
        }
        if (separator == 0) {
            return Fail(result, fileName, lineNumber, "expected a name before \" = \"");
        }
        result->assignments.push_back(ParamAssignment{line.substr(0, separator),
                                                      line.substr(separator + kSeparator.size()),
                                                      static_cast<uint32_t>(lineNumber)});
    }
    return true;
}

}  // namespace

ParamFileResult ParseParamFile(std::string_view text, std::string_view fileName) noexcept {
    ParamFileResult result;
    OutOfMemoryMessage outOfMemory(&result.error, fileName, "reading the parameters");
    bool exhausted = false;
    try {
        result.ok = Parse(text, fileName, &result);
    } catch (const std::exception&) {
        result.ok = false;
        exhausted = true;
    }
    if (!result.ok) {
        result.hasModule = false;
        std::vector<std::string>().swap(result.warnings);
        std::string().swap(result.module);
        std::vector<ParamAssignment>().swap(result.assignments);
    }
    if (exhausted) outOfMemory.Write();
    return result;
}

ParamFileResult ReadParamFile(const std::string& path, std::size_t maxBytes) noexcept {
    OwnedBytes contents;
    std::string error;
    if (!ReadWholeFile(path, &contents, &error, maxBytes)) {
        ParamFileResult result;
        result.error = std::move(error);
        return result;
    }
    // The views stay valid as the bytes move in: OwnedBytes keeps their address.
    ParamFileResult result =
        ParseParamFile(std::string_view(contents.data(), contents.size()), path);
    if (result.ok) result.bytes = std::move(contents);
    return result;
}

}  // namespace vekHost
