// PageColumns.h - the explorer page's data blocks read back as the page's
// script reads them (PageData.h), for tests that look at what a page holds.
#ifndef VEK_TESTS_SUPPORT_PAGECOLUMNS_H
#define VEK_TESTS_SUPPORT_PAGECOLUMNS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vekTest {

// The text of one of the page's <script> blocks.
inline std::string PageBlock(const std::string& page, const std::string& id) {
    // The match runs through the closing bracket of the tag, so id must be the tag's last
    // attribute, and begin plus the pattern's length is where the text starts.
    const std::string open = "id=\"" + id + "\">";
    const std::size_t begin = page.find(open);
    // An absent block reads as empty text, which decodes to no bytes and parses to a discarded
    // JSON value.
    if (begin == std::string::npos) return std::string();
    const std::size_t end = page.find("</script>", begin);
    return page.substr(begin + open.size(), end - begin - open.size());
}

// Each character adds six bits to group, and a byte leaves as soon as eight are waiting. For "TW",
// 19 and 22 make 1238 with 12 bits held; shifting right by 4 gives 77, the first byte.
inline std::vector<uint8_t> FromBase64(const std::string& text) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        const std::size_t value = kAlphabet.find(c);
        // Padding and line breaks are not in the alphabet, so they are skipped without adding
        // bits.
        if (value == std::string::npos) continue;
        group = (group << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The cast keeps the low eight bits, which drops bits already written out that still
            // sit higher in group.
            bytes.push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    return bytes;
}

// A column read back as the page reads it (PageData.h), every row as a
// double; a "like" column through the table it follows.
class PageColumns {
public:
    // The false argument makes parse return a discarded value on bad JSON instead of throwing.
    explicit PageColumns(const std::string& page)
        : data_(nlohmann::json::parse(PageBlock(page, "run-data"), nullptr, false)),
          bytes_(FromBase64(PageBlock(page, "run-columns"))) {}
    const nlohmann::json& data() const { return data_; }
    // The table must exist, because the const operator[] cannot insert a missing key. An unknown
    // column gives a null value.
    const nlohmann::json& Spec(const std::string& table, const std::string& column) const {
        for (const nlohmann::json& spec : data_["tables"][table]["columns"])
            if (spec["name"] == column) return spec;
        // Static, so the returned reference stays valid after the call.
        static const nlohmann::json kNone;
        return kNone;
    }
    std::vector<double> Rows(const std::string& table, const std::string& column) const {
        const nlohmann::json& spec = Spec(table, column);
        const std::size_t rows = data_["tables"][table]["rows"];
        const std::string encoding = spec.value("enc", "");
        std::vector<double> values;
        // Running total for the delta and grid encodings, which store steps between rows.
        double sum = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            if (encoding == "const") {
                values.push_back(spec["value"]);
            } else if (encoding == "f32") {
                values.push_back(Float(spec["at"].get<std::size_t>() + 4 * row));
            } else if (encoding == "dict") {
                // One byte per row picks a float from a shared table: code 3 reads 12 bytes past
                // "values".
                const std::size_t code = bytes_.at(spec["at"].get<std::size_t>() + row);
                values.push_back(Float(spec["values"].get<std::size_t>() + 4 * code));
            } else if (encoding == "f64") {
                double value;
                std::memcpy(&value, &bytes_.at(spec["at"].get<std::size_t>() + 8 * row),
                            sizeof value);
                values.push_back(value);
            } else if (encoding == "range") {
                const std::string type = spec["type"];
                const std::size_t width = type == "u8" ? 1 : type == "u16" ? 2 : 4;
                uint64_t stored = 0;
                // Lowest byte first, whatever the host's order: 0x34, 0x12 gives 0x1234.
                for (std::size_t i = 0; i < width; ++i)
                    stored |= uint64_t{bytes_.at(spec["at"].get<std::size_t>() + width * row + i)}
                              << (8 * i);
                const double value = static_cast<double>(stored) + spec["base"].get<double>();
                // The base is part of each step: base -1 with stored 0, 2, 1 gives steps -1, 1, 0
                // and rows -1, 0, 0.
                sum = spec.value("delta", false) ? sum + value : value;
                values.push_back(sum);
            } else if (encoding == "grid") {
                // Grid steps vary in length, so a row's offset can't be computed; the cursor
                // carries on from the previous row and restarts at row 0.
                std::size_t& at = gridAt_[table + "." + column];
                if (row == 0) at = spec["at"];
                uint64_t zigzag = 0;
                for (int shift = 0;; shift += 7) {
                    const uint8_t byte = bytes_.at(at++);
                    // Seven bits per byte, lowest group first; a set high bit means another byte
                    // follows.
                    zigzag |= uint64_t{byte & 0x7Fu} << shift;
                    if ((byte & 0x80) == 0) break;
                }
                // Odd codes are negative: 0, 1, 2, 3 stand for 0, -1, 1, -2.
                const double step = (zigzag & 1) != 0 ? -static_cast<double>((zigzag >> 1) + 1)
                                                      : static_cast<double>(zigzag >> 1);
                sum += step;
                // The sum counts steps of 2^-shift: 5 with shift 2 is 1.25.
                values.push_back(std::ldexp(sum, -spec["shift"].get<int>()));
            } else if (encoding == "like") {
                // The "by" column holds, for each row, the row to take from the other table's
                // column. Both are read through Rows, so they may use other encodings, but must
                // not lead back to this column.
                const std::vector<double> other = Rows(spec["table"], spec["column"]);
                values.push_back(
                    other.at(static_cast<std::size_t>(Rows(table, spec["by"]).at(row))));
            }
        }
        return values;
    }

private:
    double Float(std::size_t at) const {
        float value;
        // Copied rather than cast, since the offset need not be aligned for a float.
        std::memcpy(&value, &bytes_.at(at), sizeof value);
        return value;
    }
    nlohmann::json data_;
    std::vector<uint8_t> bytes_;
    // Next unread byte of each grid column, keyed "table.column"; mutable because the const Rows
    // advances it.
    mutable std::map<std::string, std::size_t> gridAt_;
};

}  // namespace vekTest

#endif  // VEK_TESTS_SUPPORT_PAGECOLUMNS_H
