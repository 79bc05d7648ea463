// The JSON report, streamed: each row is an nlohmann tree of its own, keys
// in the order written.
#include "vekhost/run/report/JsonReport.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "common/NumberFormat.h"
#include "writers/JsonStream.h"

namespace vekHost {

namespace {

using Json = JsonStream::Json;

// The float's shortest text read as a double, so 0.1f shows as 0.1 rather
// than as the double nearest the float.
Json FloatJson(float number) {
    if (!std::isfinite(number)) return nullptr;
    char digits[64];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    double widened = 0.0;
    std::from_chars(digits, end, widened);
    return widened;
}

Json VectorJson(const D3DXVECTOR3& vector) {
    return Json::array({FloatJson(vector.x), FloatJson(vector.y), FloatJson(vector.z)});
}

Json EntityJson(long long entity) { return entity == kNoEntity ? Json(nullptr) : Json(entity); }

Json ShaderJson(const std::string& name, const void* handle) {
    return Json{{"name", name}, {"handle", AddressText(handle)}};
}

Json EntityRowJson(const EntityRow& row) {
    return Json{{"index", row.mapIndex},
                {"line", row.line},
                {"classname", row.classname},
                {"position", VectorJson(row.position)},
                {"brushModel", row.brushModel},
                {"brushes", row.brushes},
                {"patches", row.patches},
                {"result", Hex32Text(static_cast<uint32_t>(row.createResult))}};
}

Json ProjectorJson(const ProjectorRow& row) {
    return Json{{"entity", EntityJson(row.entity)},
                {"line", row.line},
                {"position", VectorJson(row.position)},
                {"axis", VectorJson(row.axis)},
                {"kind", row.kind},
                {"shader", ShaderJson(row.shaderName, row.shaderHandle)},
                {"color", Hex32Text(row.color)},
                {"radius", FloatJson(row.radius)},
                {"height", FloatJson(row.height)},
                {"angle", FloatJson(row.angle)},
                {"args9to12", Json::array({row.arg9, row.arg10, row.arg11, row.arg12})},
                {"granted", row.granted}};
}

Json LightJson(const LightRow& row) {
    return Json{{"entity", EntityJson(row.entity)},
                {"line", row.line},
                {"position", VectorJson(row.position)},
                {"radius", FloatJson(row.radius)},
                {"diffuse", Hex32Text(row.diffuse)},
                {"ambient", Hex32Text(row.ambient)},
                {"shader", ShaderJson(row.shaderName, row.shaderHandle)}};
}

Json ShadersJson(const RunRecord& record) {
    Json list = Json::array();
    for (const ShaderRow& row : record.shaders)
        list.push_back(
            Json{{"handle", AddressText(row.handle)}, {"name", row.name}, {"live", row.live}});
    return Json{{"created", record.shadersCreated},
                {"destroyed", record.shadersDestroyed},
                {"live", record.shadersLive},
                {"badDestroys", record.badShaderDestroys},
                {"list", list}};
}

Json LeaksJson(const LeakSummary& leaks) {
    return Json{{"clean", leaks.clean},
                {"allocated", leaks.allocated},
                {"freed", leaks.freed},
                {"live", leaks.live},
                {"badFrees", leaks.badFrees},
                {"duplicateAllocs", leaks.duplicateAllocs},
                {"failures", leaks.failures},
                {"report", leaks.report}};
}

Json FileStepJson(const FileStep& step) {
    if (!step.requested) return nullptr;
    return Json{{"path", step.path}, {"done", step.done}};
}

// A list of rows, one tree at a time.
template <typename Rows, typename Keep, typename RowJson>
void StreamList(JsonStream* out, const char* key, const Rows& rows, Keep keep, RowJson rowJson) {
    out->Key(key);
    out->BeginArray();
    for (const auto& row : rows)
        if (keep(row)) out->Value(rowJson(row));
    out->EndArray();
}

template <typename Row>
bool Every(const Row&) {
    return true;
}

void StreamBrushModels(JsonStream* out, const RunRecord& record) {
    out->Key("brushModels");
    out->BeginObject();
    out->Key("draws");
    out->Value(record.brushDraws);
    StreamList(out, "byModel", record.brushModels, Every<BrushRow>, [](const BrushRow& row) {
        return Json{{"model", row.model}, {"draws", row.draws}};
    });
    out->EndObject();
}

void Field(JsonStream* out, const char* key, const Json& value) {
    out->Key(key);
    out->Value(value);
}

}  // namespace

bool WriteJsonReport(const RunRecord& record, std::FILE* out) {
    JsonStream json(out);
    json.BeginObject();
    Field(&json, "map", record.mapPath);
    Field(&json, "plugin", record.pluginPath);
    Field(&json, "class", record.className);
    Field(&json, "module", record.moduleText);
    Field(&json, "autosave", record.autosavePath);
    Field(&json, "frames", record.frames);
    Field(&json, "mapEntities", record.entities.size());
    StreamList(&json, "entities", record.entities, [](const EntityRow& row) { return row.ofClass; },
               EntityRowJson);
    Field(&json, "console", record.console);
    StreamList(&json, "projectors", record.projectors, Every<ProjectorRow>, ProjectorJson);
    Field(&json, "projectorRequests", record.projectorRequests);
    StreamList(&json, "lights", record.lights, Every<LightRow>, LightJson);
    Field(&json, "lightRequests", record.lightRequests);
    Field(&json, "shaders", ShadersJson(record));
    StreamBrushModels(&json, record);
    const GeometryCounts& geometry = record.geometry;
    const auto solved = [&](std::size_t count) { return geometry.solved ? Json(count) : Json(nullptr); };
    Field(&json, "geometry", Json{{"brushes", geometry.brushes}, {"patches", geometry.patches},
                                  {"drawnBrushes", solved(geometry.drawnBrushes)},
                                  {"drawnPatches", solved(geometry.drawnPatches)},
                                  {"skippedBrushes", solved(geometry.SkippedBrushes())}});
    Field(&json, "leakTracker", LeaksJson(record.leaks));
    Field(&json, "save", FileStepJson(record.save));
    Field(&json, "backup", FileStepJson(record.backup));
    Field(&json, "clean", record.problems.empty());
    Field(&json, "problems", record.problems);
    json.EndObject();
    return json.Finish();
}

}  // namespace vekHost
