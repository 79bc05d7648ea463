// The JSON report through nlohmann::json, keys in the order written.
#include "ReportJson.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "NumberFormat.h"

namespace vekHost {

namespace {

using Json = nlohmann::ordered_json;

// The float's shortest text read as a double, so 0.1f shows as 0.1 rather
// than as the double nearest the float.
Json FloatJson(float number) {
    // JSON has no way to write NaN or infinity, so these become null instead of a number.
    if (!std::isfinite(number)) return nullptr;
    // Ample for the shortest form of a float. No terminator is written; the end pointer tells
    // from_chars where to stop.
    char digits[64];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    // Widening the float directly would keep its rounding error and print 0.1f as
    // 0.10000000149011612; going through the digits gives the double nearest to 0.1.
    double widened = 0.0;
    std::from_chars(digits, end, widened);
    return widened;
}

// Each component is checked by itself, so a NaN in y gives [x, null, z] and the array keeps its
// length of three.
Json VectorJson(const D3DXVECTOR3& vector) {
    return Json::array({FloatJson(vector.x), FloatJson(vector.y), FloatJson(vector.z)});
}

// Both arms are made Json so that the conditional has one type. Null stands where the text report
// shows "?".
Json EntityJson(long long entity) { return entity == kNoEntity ? Json(nullptr) : Json(entity); }

// The handle is a text, written as in the text report. An empty name stays empty here and is not
// turned into "?".
Json ShaderJson(const std::string& name, const void* handle) {
    return Json{{"name", name}, {"handle", AddressText(handle)}};
}

Json EntitiesJson(const RunRecord& record) {
    Json list = Json::array();
    for (const EntityRow& row : record.entities) {
        if (!row.ofClass) continue;
        list.push_back(Json{{"index", row.mapIndex},
                            {"line", row.line},
                            {"classname", row.classname},
                            {"position", VectorJson(row.position)},
                            {"brushModel", row.brushModel},
                            {"result", Hex32Text(static_cast<uint32_t>(row.createResult))}});
    }
    return list;
}

Json ProjectorsJson(const RunRecord& record) {
    Json list = Json::array();
    for (const ProjectorRow& row : record.projectors) {
        list.push_back(Json{{"entity", EntityJson(row.entity)},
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
                            {"granted", row.granted}});
    }
    return list;
}

Json LightsJson(const RunRecord& record) {
    Json list = Json::array();
    for (const LightRow& row : record.lights) {
        list.push_back(Json{{"entity", EntityJson(row.entity)},
                            {"line", row.line},
                            {"position", VectorJson(row.position)},
                            {"radius", FloatJson(row.radius)},
                            {"diffuse", Hex32Text(row.diffuse)},
                            {"ambient", Hex32Text(row.ambient)},
                            {"shader", ShaderJson(row.shaderName, row.shaderHandle)}});
    }
    return list;
}

// Unlike the entity, projector and light lists, this one is built whole before it is written, so
// its memory grows with the number of shaders.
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

Json BrushModelsJson(const RunRecord& record) {
    Json byModel = Json::array();
    for (const BrushRow& row : record.brushModels)
        byModel.push_back(Json{{"model", row.model}, {"draws", row.draws}});
    return Json{{"draws", record.brushDraws}, {"byModel", byModel}};
}

// The tracker's report stays one string with its line breaks, while the text report splits it into
// indented lines.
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

// Null means the step was not requested, which a reader can tell apart from a requested step that
// failed, where done is false.
Json FileStepJson(const FileStep& step) {
    if (!step.requested) return nullptr;
    return Json{{"path", step.path}, {"done", step.done}};
}

}  // namespace

std::string RenderJsonReport(const RunRecord& record) {
    Json report{{"map", record.mapPath},
                {"plugin", record.pluginPath},
                {"class", record.className},
                {"module", record.moduleText},
                {"autosave", record.autosavePath},
                {"frames", record.frames},
                {"mapEntities", record.entities.size()},
                {"entities", EntitiesJson(record)},
                {"console", record.console},
                {"projectors", ProjectorsJson(record)},
                {"lights", LightsJson(record)},
                {"shaders", ShadersJson(record)},
                {"brushModels", BrushModelsJson(record)},
                {"leakTracker", LeaksJson(record.leaks)},
                {"save", FileStepJson(record.save)},
                {"backup", FileStepJson(record.backup)},
                {"clean", record.problems.empty()},
                {"problems", record.problems}};
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

}  // namespace vekHost
