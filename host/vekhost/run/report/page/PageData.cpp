// The page's data blocks: the tables and their columns, each column's
// encoding chosen by a first pass over its rows, then the bytes streamed
// as base64 by a second; nothing of the page is held whole. Every block
// goes through one JsonStream in its script layout: the JSON blocks as
// its values, the plain-text blocks as its verbatim pieces.
#include "vekhost/run/report/page/PageData.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vekhost/run/report/page/ColumnEncoding.h"
#include "vekhost/run/report/page/HtmlReport.h"
#include "writers/ByteEscape.h"
#include "writers/JsonStream.h"
#include "writers/Utf8Text.h"

namespace vekHost {

namespace {

using page::Column;
using page::Integer;
using page::PlannedColumns;
using page::Real;
using page::Table;

// A plain-text block's text, gathered into pieces of about this size
// before the stream takes them.
constexpr std::size_t kPieceBytes = 1 << 16;

// A plain-text block made a little at a time into one piece that goes to
// the stream whenever it has grown past kPieceBytes.
class TextPieces {
public:
    explicit TextPieces(JsonStream* stream) : stream_(*stream) {
        text_.reserve(kPieceBytes + 4096);
    }
    ~TextPieces() { Flush(); }
    std::string* text() { return &text_; }
    void MaybeFlush() {
        if (text_.size() >= kPieceBytes) Flush();
    }
    void Flush() {
        if (!text_.empty()) stream_.Verbatim(text_);
        text_.clear();
    }

private:
    JsonStream& stream_;
    std::string text_;
};

template <typename Number>
void AppendNumber(std::string* out, Number number) {
    char digits[64];
    out->append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// ---- the texts table ------------------------------------------------------

class Texts {
public:
    // A text seen before costs one hash of its bytes and no copy: every
    // key of every entity is looked up.
    uint32_t Of(std::string_view text) {
        const auto found = index_.find(text);
        if (found != index_.end()) return found->second;
        const uint32_t added = static_cast<uint32_t>(order_.size());
        order_.emplace_back(text);
        index_.emplace(order_.back(), added);
        return added;
    }
    void Write(JsonStream* out) const {
        out->Verbatim("<script type=\"application/json\" id=\"run-texts\">");
        out->BeginArray();
        for (const std::string& text : order_) out->Text(text);
        out->EndArray();
        out->Verbatim("</script>\n");
    }

private:
    std::deque<std::string> order_;  // never moves what it holds
    std::unordered_map<std::string_view, uint32_t> index_;
};

// ---- the keys block ---------------------------------------------------------------

// text in the keys block's escaping (see PageData.h): printable ASCII only,
// so that the page finds a record by its offset in characters.
void AppendAsciiText(std::string* out, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // The bytes that stand as they are, which most values are whole.
        std::size_t plain = at;
        while (plain < text.size()) {
            const auto next = static_cast<unsigned char>(text[plain]);
            if (next >= 0x80 || (next != '"' && NeedsScriptEscape(next))) break;
            ++plain;
        }
        out->append(text.data() + at, plain - at);
        at = plain;
        if (at == text.size()) break;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const int length = Utf8Sequence(text, at);
            if (length < 0) {
                AppendUnicodeEscape(out, 0xFFFD);
                at += static_cast<std::size_t>(-length);
                continue;
            }
            unsigned code = byte & (0x7Fu >> length);
            for (int i = 1; i < length; ++i)
                code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
            if (code >= 0x10000) {
                code -= 0x10000;
                AppendUnicodeEscape(out, 0xD800 + (code >> 10));
                AppendUnicodeEscape(out, 0xDC00 + (code & 0x3FF));
            } else {
                AppendUnicodeEscape(out, code);
            }
            at += static_cast<std::size_t>(length);
            continue;
        }
        ++at;
        AppendScriptAsciiByte(out, byte);
    }
}

// A text of the map as it was read: the same place in asRead, a copy of
// the parse's bytes; text itself when there is no copy.
std::string_view AsRead(const MapParseResult& map, std::string_view asRead, std::string_view text) {
    if (asRead.empty() || asRead.size() != map.bytes.size()) return text;
    const auto start = reinterpret_cast<std::uintptr_t>(map.bytes.data());
    const auto place = reinterpret_cast<std::uintptr_t>(text.data());
    if (place < start || place - start > asRead.size() ||
        text.size() > asRead.size() - (place - start))
        return text;
    return asRead.substr(place - start, text.size());
}

// The position as the page writes it back for \p: each part the
// float's shortest text, which the page's script makes too; empty where
// the two might differ (exponents, negative zero).
std::string PositionText(const D3DXVECTOR3& position) {
    std::string text;
    for (const float part : {position.x, position.y, position.z}) {
        if (!(std::fabs(part) < 1e6f) || (part == 0.0f && std::signbit(part))) return std::string();
        if (!text.empty()) text += ' ';
        AppendNumber(&text, part);
    }
    return text.find('e') == std::string::npos ? text : std::string();
}

// Writes the keys block; gives each entity's record length.
std::vector<uint32_t> WriteKeys(const RunRecord& record, const MapParseResult& map,
                                std::string_view asRead, Texts* texts, JsonStream* stream) {
    std::vector<uint32_t> lengths(record.entities.size(), 0);
    stream->Verbatim("<script type=\"text/plain\" id=\"run-keys\">");
    TextPieces pieces(stream);
    TextPieces* out = &pieces;
    for (std::size_t i = 0; i < record.entities.size(); ++i) {
        const EntityRow& row = record.entities[i];
        if (row.mapIndex >= map.entities.size()) continue;
        uint32_t line = row.line;
        const std::string position = row.hasOrigin ? PositionText(row.position) : std::string();
        // Counted a key at a time: one entity's keys may be larger than a
        // piece, and go out as they are made.
        std::size_t length = 0;
        for (const MapKey& key : map.entities[row.mapIndex].keys) {
            std::string* text = out->text();
            const std::size_t start = text->size();
            const std::string_view before = AsRead(map, asRead, key.value());
            AppendNumber(text, texts->Of(key.key()));
            *text += '\t';
            if (before == row.classname)
                *text += "\\c";
            else if (!position.empty() && before == position)
                *text += "\\p";
            else
                AppendAsciiText(text, before);
            const uint32_t skipped = key.line > line ? key.line - line - 1 : 0;
            const bool changed = before != key.value();
            if (skipped != 0 || changed) {
                *text += '\t';
                AppendNumber(text, skipped);
            }
            if (changed) {
                *text += '\t';
                AppendAsciiText(text, key.value());
            }
            *text += '\n';
            line = key.line;
            length += text->size() - start;
            out->MaybeFlush();
        }
        lengths[i] = static_cast<uint32_t>(std::min<std::size_t>(length, UINT32_MAX));
    }
    pieces.Flush();
    stream->Verbatim("</script>\n");
    return lengths;
}

// ---- the tables ----------------------------------------------------------------------

// What a shape's "kind" column holds: its role in the low two bits
// (PlanRole), 4 for a patch.
int64_t ShapeKind(const PlanShape& shape) {
    return static_cast<int64_t>(shape.role) | (shape.patch ? 4 : 0);
}

bool SamePosition(const RunRecord& record, const RequestRow& row, int axis) {
    if (row.entity < 0 || static_cast<std::size_t>(row.entity) >= record.entities.size())
        return false;
    const D3DXVECTOR3& own = record.entities[static_cast<std::size_t>(row.entity)].position;
    const float mine = axis == 0 ? row.position.x : axis == 1 ? row.position.y : row.position.z;
    const float its = axis == 0 ? own.x : axis == 1 ? own.y : own.z;
    return page::BitsOf(mine) == page::BitsOf(its);
}

template <typename Row>
void AddRequestColumns(const RunRecord& record, const std::vector<Row>& rows,
                       const std::vector<uint32_t>& shaders, std::vector<Column>* columns) {
    // The entity the request was made for (by the position it passed), -1
    // for none; the request's line in the map; the position passed (the
    // map's frame, as "origin" reads); the shader named (run-texts).
    columns->push_back(Integer(
        "entity", [&rows](std::size_t i) -> int64_t { return rows[i].entity; }, true));
    columns->push_back(Integer(
        "line", [&rows](std::size_t i) -> int64_t { return rows[i].line; }, true));
    static const char* const kAxes[] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        Column column = Real(kAxes[axis], [&rows, axis](std::size_t i) {
            const D3DXVECTOR3& p = rows[i].position;
            return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        });
        column.likeTable = "entities";
        column.likeColumn = kAxes[axis];
        column.likeBy = "entity";
        column.likeHolds = [&record, &rows, axis](std::size_t i) {
            return SamePosition(record, rows[i], axis);
        };
        columns->push_back(column);
    }
    columns->push_back(
        Integer("shader", [&shaders](std::size_t i) -> int64_t { return shaders[i]; }));
}

Column Corners(const char* name, const std::vector<PlanCorner>& corners, bool second) {
    return Real(name,
                [&corners, second](std::size_t i) { return second ? corners[i].y : corners[i].x; });
}

void WriteFileStep(JsonStream* out, const char* key, const FileStep& step) {
    out->PlainKey(key);
    if (!step.requested) return out->Null();
    out->BeginObject();
    out->TextField("path", step.path);
    out->BoolField("done", step.done);
    out->EndObject();
}

// The run's scalars: what the summary, the leak tracker and the console
// show, the first fields of run-data.
void WriteScalars(JsonStream* out, const RunRecord& record) {
    out->TextField("map", record.mapPath);
    out->TextField("plugin", record.pluginPath);
    out->TextField("class", record.className);
    out->TextField("module", record.moduleText);
    out->TextField("autosave", record.autosavePath);
    out->SignedField("frames", record.frames);
    out->UnsignedField("classEntities", record.classEntities);
    out->TextField("console", record.console);
    out->UnsignedField("projectorRequests", record.projectorRequests);
    out->UnsignedField("lightRequests", record.lightRequests);
    out->UnsignedField("mapVersion", static_cast<unsigned long long>(record.mapVersion));
    out->PlainKey("shaders");
    out->BeginObject();
    out->UnsignedField("created", record.shadersCreated);
    out->UnsignedField("destroyed", record.shadersDestroyed);
    out->UnsignedField("live", record.shadersLive);
    out->UnsignedField("badDestroys", record.badShaderDestroys);
    out->EndObject();
    out->UnsignedField("brushDraws", record.brushDraws);
    const GeometryCounts& geometry = record.geometry;
    out->PlainKey("geometry");
    out->BeginObject();
    out->BoolField("solved", geometry.solved);
    out->UnsignedField("brushes", geometry.brushes);
    out->UnsignedField("patches", geometry.patches);
    out->UnsignedField("drawnBrushes", geometry.drawnBrushes);
    out->UnsignedField("drawnPatches", geometry.drawnPatches);
    out->UnsignedField("skippedBrushes", geometry.SkippedBrushes());
    out->EndObject();
    const LeakSummary& leaks = record.leaks;
    out->PlainKey("leaks");
    out->BeginObject();
    out->BoolField("clean", leaks.clean);
    out->UnsignedField("allocated", leaks.allocated);
    out->UnsignedField("freed", leaks.freed);
    out->UnsignedField("live", leaks.live);
    out->UnsignedField("badFrees", leaks.badFrees);
    out->UnsignedField("duplicateAllocs", leaks.duplicateAllocs);
    out->UnsignedField("failures", leaks.failures);
    out->TextField("report", leaks.report);
    out->EndObject();
    WriteFileStep(out, "save", record.save);
    WriteFileStep(out, "backup", record.backup);
    out->PlainKey("problems");
    out->BeginArray();
    for (const std::string& problem : record.problems) out->Text(problem);
    out->EndArray();
}

// The texts' indexes that the tables' columns hold, and each entity's
// record length in run-keys; they outlive the tables that read them.
struct PageTexts {
    std::vector<uint32_t> keyLengths;
    std::vector<uint32_t> classes;  // each entity's classname
    std::vector<uint32_t> projectorShaders;
    std::vector<uint32_t> lightShaders;
};

// Every map entity, in map order; its row is its map index.
Table EntityTable(const RunRecord& record, const PageTexts& texts) {
    const auto& entities = record.entities;
    return Table{
        "entities",
        entities.size(),
        {
            Integer(
                "line", [&](std::size_t i) -> int64_t { return entities[i].line; },
                true),  // of its "{"
            Integer("class",
                    [&](std::size_t i) -> int64_t {
                        return texts.classes[i];
                    }),  // its classname (run-texts)
            // 1: of the class, handed to the plug-in; 2: has a position
            Integer("flags",
                    [&](std::size_t i) -> int64_t {
                        return (entities[i].ofClass ? 1 : 0) | (entities[i].hasOrigin ? 2 : 0);
                    }),
            Real("x",
                 [&](std::size_t i) {
                     return entities[i].position.x;
                 }),  // its position, the map's frame
            Real("y", [&](std::size_t i) { return entities[i].position.y; }),
            Real("z", [&](std::size_t i) { return entities[i].position.z; }),
            Integer("model",
                    [&](std::size_t i) -> int64_t { return entities[i].brushModel; }),  // -1 none
            // CreateCustomStatic's result, for the class's own
            Integer("result",
                    [&](std::size_t i) -> int64_t {
                        return static_cast<uint32_t>(entities[i].createResult);
                    }),
            Integer("keys",
                    [&](std::size_t i) -> int64_t {
                        return texts.keyLengths[i];
                    }),  // its record in run-keys
        }};
}

// The projectors requested while the world was built, in order.
Table ProjectorTable(const RunRecord& record, const PageTexts& texts) {
    const auto& projectors = record.projectors;
    Table projectorTable{"projectors", projectors.size(), {}};
    AddRequestColumns(record, projectors, texts.projectorShaders, &projectorTable.columns);
    projectorTable.columns.insert(
        projectorTable.columns.end(),
        {
            // The axis as the plug-in passed it, in the engine's frame (y up)
            Real("axisX", [&](std::size_t i) { return projectors[i].axis.x; }),
            Real("axisY", [&](std::size_t i) { return projectors[i].axis.y; }),
            Real("axisZ", [&](std::size_t i) { return projectors[i].axis.z; }),
            Integer("kind", [&](std::size_t i) -> int64_t { return projectors[i].kind; }),
            Integer("color",
                    [&](std::size_t i) -> int64_t { return projectors[i].color; }),  // ARGB
            Real("radius", [&](std::size_t i) { return projectors[i].radius; }),
            Real("height", [&](std::size_t i) { return projectors[i].height; }),
            Real("angle", [&](std::size_t i) { return projectors[i].angle; }),
            // The four constants behind height, as the plug-in gave them
            Integer("arg9", [&](std::size_t i) -> int64_t { return projectors[i].arg9; }),
            Integer("arg10", [&](std::size_t i) -> int64_t { return projectors[i].arg10; }),
            Integer("arg11", [&](std::size_t i) -> int64_t { return projectors[i].arg11; }),
            Integer("arg12", [&](std::size_t i) -> int64_t { return projectors[i].arg12; }),
            Integer("granted",
                    [&](std::size_t i) -> int64_t { return projectors[i].granted ? 1 : 0; }),
        });
    return projectorTable;
}

// The omni lights requested while the world was built, in order.
Table LightTable(const RunRecord& record, const PageTexts& texts) {
    const auto& lights = record.lights;
    Table lightTable{"lights", lights.size(), {}};
    AddRequestColumns(record, lights, texts.lightShaders, &lightTable.columns);
    lightTable.columns.insert(
        lightTable.columns.end(),
        {
            Real("radius", [&](std::size_t i) { return lights[i].radius; }),
            Integer("diffuse",
                    [&](std::size_t i) -> int64_t { return lights[i].diffuse; }),  // ARGB
            Integer("ambient", [&](std::size_t i) -> int64_t { return lights[i].ambient; }),
        });
    return lightTable;
}

// Each brush's footprint and patch's outline, in map order, and their
// corners from above, the front and the side.
void AddShapeTables(const RunRecord& record, std::vector<Table>* tables) {
    const auto& shapes = record.planShapes;
    tables->push_back(
        {"shapes",
         shapes.size(),
         {
             Integer(
                 "entity",
                 [&](std::size_t i) -> int64_t { return static_cast<int64_t>(shapes[i].entity); },
                 true),
             Integer(
                 "kind",
                 [&](std::size_t i) -> int64_t { return ShapeKind(shapes[i]); }),  // see ShapeKind
             // Its corners in planCorners (x, y), counter-clockwise
             Integer(
                 "first",
                 [&](std::size_t i) -> int64_t { return static_cast<int64_t>(shapes[i].first); },
                 true),
             Integer("count", [&](std::size_t i) -> int64_t { return shapes[i].count; }),
             Real("zMin",
                  [&](std::size_t i) { return shapes[i].zMin; }),  // its lowest and highest point
             Real("zMax", [&](std::size_t i) { return shapes[i].zMax; }),
             // Seen from the front, in frontCorners (x, z); count 0: not solved
             Integer(
                 "frontFirst",
                 [&](std::size_t i) -> int64_t {
                     return static_cast<int64_t>(shapes[i].frontFirst);
                 },
                 true),
             Integer("frontCount", [&](std::size_t i) -> int64_t { return shapes[i].frontCount; }),
             // Seen from the side, in sideCorners (y, z)
             Integer(
                 "sideFirst",
                 [&](std::size_t i) -> int64_t {
                     return static_cast<int64_t>(shapes[i].sideFirst);
                 },
                 true),
             Integer("sideCount", [&](std::size_t i) -> int64_t { return shapes[i].sideCount; }),
         }});
    tables->push_back(
        {"planCorners",
         record.planCorners.size(),
         {Corners("x", record.planCorners, false), Corners("y", record.planCorners, true)}});
    tables->push_back(
        {"frontCorners",
         record.frontCorners.size(),
         {Corners("x", record.frontCorners, false), Corners("z", record.frontCorners, true)}});
    tables->push_back(
        {"sideCorners",
         record.sideCorners.size(),
         {Corners("y", record.sideCorners, false), Corners("z", record.sideCorners, true)}});
}

// Each light's reach at its own height, stopped by the walls: the row of
// lights it belongs to, its corners in reachCorners (x, y).
void AddReachTables(const RunRecord& record, std::vector<Table>* tables) {
    const auto& reaches = record.reaches;
    tables->push_back(
        {"reaches",
         reaches.size(),
         {
             Integer(
                 "light",
                 [&](std::size_t i) -> int64_t { return static_cast<int64_t>(reaches[i].light); },
                 true),
             Integer(
                 "first",
                 [&](std::size_t i) -> int64_t { return static_cast<int64_t>(reaches[i].first); },
                 true),
             Integer("count", [&](std::size_t i) -> int64_t { return reaches[i].count; }),
         }});
    tables->push_back(
        {"reachCorners",
         record.reachCorners.size(),
         {Corners("x", record.reachCorners, false), Corners("y", record.reachCorners, true)}});
}

// The brush models drawn, in order of first draw, and their draws.
Table BrushModelTable(const RunRecord& record) {
    const auto& models = record.brushModels;
    return Table{
        "brushModels",
        models.size(),
        {
            Integer(
                "model", [&](std::size_t i) -> int64_t { return models[i].model; }, true),
            Integer("draws",
                    [&](std::size_t i) -> int64_t {
                        return static_cast<int64_t>(std::min<uint64_t>(models[i].draws, INT64_MAX));
                    }),
        }};
}

// The page's tables in the order the block holds them: the layout
// explore.js reads through the columns' names.
std::vector<Table> PageTables(const RunRecord& record, const PageTexts& texts) {
    std::vector<Table> tables;
    tables.push_back(EntityTable(record, texts));
    tables.push_back(ProjectorTable(record, texts));
    tables.push_back(LightTable(record, texts));
    AddShapeTables(record, &tables);
    AddReachTables(record, &tables);
    tables.push_back(BrushModelTable(record));
    return tables;
}

// run-data: the scalars, and each table's rows and columns' plans.
void WriteRunData(JsonStream* out, const RunRecord& record, const std::vector<Table>& tables,
                  const PlannedColumns& planned) {
    out->Verbatim("<script type=\"application/json\" id=\"run-data\">");
    out->BeginObject();
    WriteScalars(out, record);
    out->PlainKey("tables");
    out->BeginObject();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        out->PlainKey(tables[t].name);
        out->BeginObject();
        out->UnsignedField("rows", tables[t].rows);
        out->PlainKey("columns");
        out->BeginArray();
        for (std::size_t c = 0; c < tables[t].columns.size(); ++c)
            page::WritePlan(out, tables[t].columns[c], planned.plans[t][c]);
        out->EndArray();
        out->EndObject();
    }
    out->EndObject();
    out->UnsignedField("bytes", planned.blockSize);
    out->EndObject();
    out->Verbatim("</script>\n");
}

}  // namespace

void WritePageData(const RunRecord& record, const MapParseResult& map, std::string_view asRead,
                   const PageSink& sink) {
    JsonStream out(sink, JsonLayout::kScript);
    Texts texts;
    PageTexts indexes;
    indexes.keyLengths = WriteKeys(record, map, asRead, &texts, &out);
    indexes.classes.reserve(record.entities.size());
    for (const EntityRow& row : record.entities) indexes.classes.push_back(texts.Of(row.classname));
    for (const ProjectorRow& row : record.projectors)
        indexes.projectorShaders.push_back(texts.Of(row.shaderName));
    for (const LightRow& row : record.lights)
        indexes.lightShaders.push_back(texts.Of(row.shaderName));
    texts.Write(&out);

    const std::vector<Table> tables = PageTables(record, indexes);
    const PlannedColumns planned = page::PlanColumns(tables);
    WriteRunData(&out, record, tables, planned);
    out.Verbatim("<script type=\"text/plain\" id=\"run-columns\">");
    page::WriteColumnsBase64(&out, tables, planned);
    out.Verbatim("</script>\n");
    out.Finish();
}

}  // namespace vekHost
