// The explorer page: the page's frame, the geometry plan inlined, the run's
// data block, and the style and script built in from page/.
#include "vekhost/run/report/HtmlReport.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "vekhost/run/report/ExplorePage.h"  // generated: kExploreCss, kExploreJs
#include "vekhost/run/report/SvgReport.h"
#include "writers/XmlText.h"

namespace vekHost {

namespace {

// The length of the UTF-8 sequence that starts text at at, or 0 when the
// bytes there are not one (overlong forms, surrogates and code points past
// U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    // The cast matters where char is signed: a byte such as 0xE2 would otherwise be negative and
    // fail each range test below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte's range depends on the lead byte; a third or fourth byte may be
    // anything from 0x80 to 0xBF.
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // 0xC0 and 0xC1 are left out because they could only spell code points below 0x80, which fit
    // in one byte. They end in the last branch with the stray continuation bytes 0x80 to 0xBF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0, a second byte below 0xA0 would give a code point under U+0800, an overlong
        // form. After 0xED, one above 0x9F would give a surrogate, U+D800 to U+DFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // The same for four bytes: 0xF0 needs at least 0x90 to reach U+10000, and 0xF4 at most
        // 0x8F to stay within U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before the reads of its later
    // bytes could go past the end.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

void AppendUnicodeEscape(std::string* out, unsigned code) {
    static const char kHex[] = "0123456789abcdef";
    *out += "\\u00";
    *out += kHex[(code >> 4) & 0xF];
    *out += kHex[code & 0xF];
}

// A float as its shortest text; NaN and infinities, which JSON lacks, null.
void AppendFloat(std::string* out, float number) {
    // std::to_chars would write such a number as nan or inf, and a single one would make the whole
    // data block fail to parse.
    if (!std::isfinite(number)) {
        *out += "null";
        return;
    }
    // The shortest form of a float is far below 64 characters, so the conversion cannot run out of
    // room and its error code is not looked at.
    char digits[64];
    *out += std::string_view(digits, std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
}

void AppendInt(std::string* out, long long number) {
    // The longest 64-bit value takes 20 characters, its sign included.
    char digits[32];
    *out += std::string_view(digits, std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
}

void AppendUnsigned(std::string* out, unsigned long long number) {
    char digits[32];
    *out += std::string_view(digits, std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
}

// Writes no brackets: the three numbers become three columns of whatever row the caller has open.
void AppendVector(std::string* out, const D3DXVECTOR3& vector) {
    AppendFloat(out, vector.x);
    *out += ',';
    AppendFloat(out, vector.y);
    *out += ',';
    AppendFloat(out, vector.z);
}

// Writes "key": and the value's text through put, with the commas between
// the members of one object.
class ObjectWriter {
public:
    // The opening brace is written on construction, but the closing one only by End, which the
    // caller must call after the last member.
    explicit ObjectWriter(std::string* out) : out_(out) { *out_ += '{'; }
    // Writes the comma, the key and the colon, then hands back the string so that the caller can
    // append the value to it. Exactly one value has to follow before the next Key, be it a number,
    // an array or a nested object.
    std::string* Key(std::string_view key) {
        if (!first_) *out_ += ',';
        first_ = false;
        AppendScriptJsonString(out_, key);
        *out_ += ':';
        return out_;
    }
    void Text(std::string_view key, std::string_view text) { AppendScriptJsonString(Key(key), text); }
    void Count(std::string_view key, unsigned long long number) { AppendUnsigned(Key(key), number); }
    void Flag(std::string_view key, bool flag) { *Key(key) += flag ? "true" : "false"; }
    void End() { *out_ += '}'; }

private:
    std::string* out_;
    bool first_ = true;
};

// A step nobody asked for is null, which keeps it apart from one that was asked for and has done
// false.
void AppendFileStep(std::string* out, const FileStep& step) {
    if (!step.requested) {
        *out += "null";
        return;
    }
    ObjectWriter object(out);
    object.Text("path", step.path);
    object.Flag("done", step.done);
    object.End();
}

// A text of the map as it was read: the same place in asRead, a copy of
// the parse's bytes; text itself when there is no copy.
std::string_view AsRead(const MapParseResult& map, std::string_view asRead, std::string_view text) {
    // An offset into the parse's bytes means the same place in the copy only when both have the
    // same length, so any other size is treated as no copy.
    if (asRead.empty() || asRead.size() != map.bytes.size()) return text;
    // The addresses are compared as integers because text may lie outside the parse's bytes, and
    // ordering pointers into different buffers has no defined result.
    const auto start = reinterpret_cast<std::uintptr_t>(map.bytes.data());
    const auto place = reinterpret_cast<std::uintptr_t>(text.data());
    // The order of the tests keeps the subtractions from wrapping: first that text does not start
    // before the buffer, then that its offset is within it, then that its length fits in the rest.
    // With 100 bytes, a text of 20 at offset 90 fails the last test, as only 10 remain, and is
    // returned unchanged.
    if (place < start || place - start > asRead.size() || text.size() > asRead.size() - (place - start))
        return text;
    return asRead.substr(place - start, text.size());
}

// Each entity a row: [line, classname, of the class, has a position, x, y,
// z, brush model, CreateCustomStatic's result, [[key, value, line], ...]],
// a pair whose value the plug-in changed with what it left as a fourth.
void AppendEntities(std::string* out, const RunRecord& record, const MapParseResult& map,
                    std::string_view asRead) {
    const std::vector<MapEntity>& mapEntities = map.entities;
    *out += '[';
    bool first = true;
    // Every entity gets a row here, of the class or not, and the flag in the third column tells
    // them apart.
    for (const EntityRow& row : record.entities) {
        if (!first) *out += ',';
        first = false;
        *out += '[';
        AppendUnsigned(out, row.line);
        *out += ',';
        AppendScriptJsonString(out, row.classname);
        *out += row.ofClass ? ",1," : ",0,";
        *out += row.hasOrigin ? "1," : "0,";
        AppendVector(out, row.position);
        *out += ',';
        AppendInt(out, row.brushModel);
        *out += ',';
        // Through uint32_t a negative result is written as its 32-bit pattern: -1 becomes
        // 4294967295.
        AppendUnsigned(out, static_cast<uint32_t>(row.createResult));
        *out += ",[";
        // For an index past the parse's entities the key list stays empty, but its brackets are
        // still written, so each row has the same number of columns.
        if (row.mapIndex < mapEntities.size()) {
            bool firstKey = true;
            for (const MapKey& key : mapEntities[row.mapIndex].keys) {
                if (!firstKey) *out += ',';
                firstKey = false;
                // Key names are written as they are now; only values are looked up in the copy.
                const std::string_view before = AsRead(map, asRead, key.value());
                *out += '[';
                AppendScriptJsonString(out, key.key());
                *out += ',';
                AppendScriptJsonString(out, before);
                *out += ',';
                AppendUnsigned(out, key.line);
                // Without a copy, before is the value itself, so the two are equal and no fourth
                // element appears.
                if (before != key.value()) {
                    *out += ',';
                    AppendScriptJsonString(out, key.value());
                }
                *out += ']';
            }
        }
        *out += "]]";
    }
    *out += ']';
}

// Leaves the row's bracket open: projectors and lights share these first six columns, then each
// caller adds its own, starting with a comma, and closes the row.
void AppendRequestStart(std::string* out, const RequestRow& row) {
    *out += '[';
    AppendInt(out, row.entity);
    *out += ',';
    AppendUnsigned(out, row.line);
    *out += ',';
    AppendVector(out, row.position);
    *out += ',';
    AppendScriptJsonString(out, row.shaderName);
}

// [entity, line, x, y, z, shader, axis x, y, z, kind, color, radius,
// height, angle, arg 9, 10, 11, 12, granted]
void AppendProjectors(std::string* out, const RunRecord& record) {
    *out += '[';
    bool first = true;
    for (const ProjectorRow& row : record.projectors) {
        if (!first) *out += ',';
        first = false;
        AppendRequestStart(out, row);
        *out += ',';
        AppendVector(out, row.axis);
        *out += ',';
        AppendInt(out, row.kind);
        *out += ',';
        AppendUnsigned(out, row.color);
        *out += ',';
        AppendFloat(out, row.radius);
        *out += ',';
        AppendFloat(out, row.height);
        *out += ',';
        AppendFloat(out, row.angle);
        // Widening to long long lets arguments of different integer types go through one loop
        // without a 32-bit value changing.
        for (const long long arg : {static_cast<long long>(row.arg9), static_cast<long long>(row.arg10),
                                    static_cast<long long>(row.arg11), static_cast<long long>(row.arg12)}) {
            *out += ',';
            AppendInt(out, arg);
        }
        *out += row.granted ? ",1]" : ",0]";
    }
    *out += ']';
}

// [entity, line, x, y, z, shader, radius, diffuse, ambient]
void AppendLights(std::string* out, const RunRecord& record) {
    *out += '[';
    bool first = true;
    for (const LightRow& row : record.lights) {
        if (!first) *out += ',';
        first = false;
        AppendRequestStart(out, row);
        *out += ',';
        AppendFloat(out, row.radius);
        *out += ',';
        AppendUnsigned(out, row.diffuse);
        *out += ',';
        AppendUnsigned(out, row.ambient);
        *out += ']';
    }
    *out += ']';
}

std::string RunData(const RunRecord& record, const MapParseResult& map, std::string_view asRead) {
    std::string out;
    // A rough guess to save reallocations, not a limit. For 10 entities, 5 projectors and 2 lights
    // it is 256 + 960 + 480 + 128 = 1824 bytes; long key lists or console text simply make the
    // string grow.
    out.reserve(256 + record.entities.size() * 96 + record.projectors.size() * 96 +
                record.lights.size() * 64);
    // This writer and the nested ones below append to the same string, so the order of the
    // statements is the order of the text, and a nested value must be complete before the next key
    // of data.
    ObjectWriter data(&out);
    data.Text("map", record.mapPath);
    data.Text("plugin", record.pluginPath);
    data.Text("class", record.className);
    data.Text("module", record.moduleText);
    data.Text("autosave", record.autosavePath);
    AppendInt(data.Key("frames"), record.frames);
    data.Count("classEntities", record.classEntities);
    data.Text("console", record.console);
    AppendEntities(data.Key("entities"), record, map, asRead);
    AppendProjectors(data.Key("projectors"), record);
    data.Count("projectorRequests", record.projectorRequests);
    AppendLights(data.Key("lights"), record);
    data.Count("lightRequests", record.lightRequests);
    {
        // A nested object has a writer of its own because the comma state is kept per object.
        ObjectWriter shaders(data.Key("shaders"));
        shaders.Count("created", record.shadersCreated);
        shaders.Count("destroyed", record.shadersDestroyed);
        shaders.Count("live", record.shadersLive);
        shaders.Count("badDestroys", record.badShaderDestroys);
        shaders.End();
    }
    data.Count("brushDraws", record.brushDraws);
    {
        // The pointer is to the string object, not to its characters, so it stays good when
        // appending moves the buffer.
        std::string* models = data.Key("brushModels");
        *models += '[';
        bool first = true;
        for (const BrushRow& row : record.brushModels) {
            *models += first ? "[" : ",[";
            first = false;
            AppendInt(models, row.model);
            *models += ',';
            AppendUnsigned(models, row.draws);
            *models += ']';
        }
        *models += ']';
    }
    {
        ObjectWriter leaks(data.Key("leaks"));
        leaks.Flag("clean", record.leaks.clean);
        leaks.Count("allocated", record.leaks.allocated);
        leaks.Count("freed", record.leaks.freed);
        leaks.Count("live", record.leaks.live);
        leaks.Count("badFrees", record.leaks.badFrees);
        leaks.Count("duplicateAllocs", record.leaks.duplicateAllocs);
        leaks.Count("failures", record.leaks.failures);
        leaks.Text("report", record.leaks.report);
        leaks.End();
    }
    AppendFileStep(data.Key("save"), record.save);
    AppendFileStep(data.Key("backup"), record.backup);
    {
        std::string* problems = data.Key("problems");
        *problems += '[';
        for (std::size_t i = 0; i < record.problems.size(); ++i) {
            if (i > 0) *problems += ',';
            AppendScriptJsonString(problems, record.problems[i]);
        }
        *problems += ']';
    }
    data.End();
    return out;
}

std::string WithoutDeclaration(std::string svg) {
    // An XML declaration has no place inside an HTML document.
    if (svg.compare(0, 5, "<?xml") == 0) {
        // The line breaks after the declaration go with it. If nothing else follows, the search
        // gives npos and the erase empties the text; a declaration that is never closed leaves the
        // text as it was.
        const std::size_t end = svg.find("?>");
        if (end != std::string::npos) svg.erase(0, svg.find_first_not_of("\r\n", end + 2));
    }
    return svg;
}

// The plan of what the map itself holds: the record without the entities'
// positions and without the requests, which the page draws itself. Empty
// when that is the plan of nothing at all: a map without geometry.
std::string GeometryPlan(const RunRecord& record) {
    // Works on a full copy, since the caller's record still supplies the positions and requests
    // for the data block.
    RunRecord geometry = record;
    for (EntityRow& row : geometry.entities) row.hasOrigin = false;
    geometry.projectors.clear();
    geometry.lights.clear();
    // The baseline is an empty record with the same map path and class name, so that these two
    // cannot make the texts differ. A plan equal to it, character for character, shows nothing of
    // the map.
    RunRecord nothing;
    nothing.mapPath = record.mapPath;
    nothing.className = record.className;
    std::string plan = RenderSvgPlan(geometry);
    if (plan == RenderSvgPlan(nothing)) return std::string();
    return WithoutDeclaration(std::move(plan));
}

}  // namespace

// Goes through the text by bytes: ASCII is handled in the switch, and a valid longer sequence is
// copied whole, without an escape.
void AppendScriptJsonString(std::string* out, std::string_view text) {
    *out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const std::size_t length = Utf8Length(text, at);
            // Only one byte is given up at a time, so reading resumes at the next possible start.
            // The bytes E2 82 41 give two replacement characters and then the A, which is kept.
            if (length == 0) {
                *out += "\xEF\xBF\xBD";  // U+FFFD
                ++at;
            } else {
                out->append(text.substr(at, length));
                at += length;
            }
            continue;
        }
        // Moved on before the switch, so no case has to do it; from here on only byte is used.
        ++at;
        switch (byte) {
        case '"': *out += "\\\""; break;
        case '\\': *out += "\\\\"; break;
        case '\n': *out += "\\n"; break;
        case '\r': *out += "\\r"; break;
        case '\t': *out += "\\t"; break;
        // A JSON parser turns these escapes back into the same characters, so the script reads the
        // text unchanged.
        case '<': case '>': case '&': AppendUnicodeEscape(out, byte); break;
        default:
            // JSON forbids raw characters below 0x20. It allows 0x7F, which is escaped here as
            // well.
            if (byte < 0x20 || byte == 0x7F)
                AppendUnicodeEscape(out, byte);
            else
                *out += static_cast<char>(byte);
        }
    }
    *out += '"';
}

std::string RenderHtmlPage(const RunRecord& record, const MapParseResult& map,
                           std::string_view asRead) {
    // Kept unescaped, so each place that puts it into markup has to pass it through XmlEscape.
    const std::string title = "vekhost run: " + record.mapPath + " (class " + record.className + ")";
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // No icon to fetch: the page asks for nothing beyond itself.
    page += "<link rel=\"icon\" href=\"data:,\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<title>" + XmlEscape(title) + "</title>\n";
    page += "<style>\n";
    for (const char* piece : kExploreCss) page += piece;
    page += "</style>\n</head>\n<body>\n";
    page += "<header><h1>" + XmlEscape(title) + "</h1><p id=\"result\"></p></header>\n";
    page += "<main>\n<section id=\"view\">\n";
    page += "<div id=\"toolbar\">"
            "<button type=\"button\" id=\"zoom-in\" title=\"zoom in\">+</button>"
            "<button type=\"button\" id=\"zoom-out\" title=\"zoom out\">&#x2212;</button>"
            "<button type=\"button\" id=\"zoom-fit\" title=\"show the whole map\">fit</button>"
            "<form id=\"search\"><input id=\"search-text\" type=\"search\" "
            "placeholder=\"entity index or class name\" aria-label=\"search\">"
            "<button type=\"submit\">find</button></form>"
            "<span id=\"search-result\"></span></div>\n";
    // Without geometry the page's layers go into an empty plan of their own.
    std::string plan = GeometryPlan(record);
    if (plan.empty())
        plan = "<svg xmlns=\"http://www.w3.org/2000/svg\" data-geometry=\"none\"><title>" +
               XmlEscape(title) + "</title></svg>\n";
    // The plan goes in as markup, not escaped, so its shapes become elements of the page.
    page += "<div id=\"plan\">\n" + plan + "</div>\n</section>\n";
    page += "<aside>\n"
            "<section id=\"layers\"><h2>layers</h2></section>\n"
            "<section id=\"details\"><h2>entity</h2><p class=\"hint\">hover over a marker, or click "
            "it to keep it here</p></section>\n"
            "<section id=\"summary\"><h2>summary</h2></section>\n"
            "<section id=\"leaks\"><h2>leak tracker</h2></section>\n"
            "<section id=\"console\"><h2>console</h2></section>\n"
            "</aside>\n</main>\n";
    page += "<script type=\"application/json\" id=\"run-data\">";
    page += RunData(record, map, asRead);
    page += "</script>\n<script>\n";
    // An inline script runs as soon as the parser reaches its end, so it comes last, after the
    // data block and the elements with the ids above.
    for (const char* piece : kExploreJs) page += piece;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace vekHost
