// The JSON report, streamed: every value appended in place to the stream's
// buffer, keys in the order written.
#include "vekhost/run/report/JsonReport.h"

#include "common/NumberFormat.h"
#include "vekhost/run/PlanRole.h"
#include "writers/JsonStream.h"

namespace vekHost {

namespace {

// The hex and address texts of a row, as NumberFormat writes them
// ("0x0000FFFF", "0x1000", "null"), made in place.
class Scratch {
public:
    std::string_view Hex32(uint32_t number) { return Hex(number, 8); }
    std::string_view Address(const void* address) {
        if (address == nullptr) return "null";
        return Hex(reinterpret_cast<uintptr_t>(address), 1);
    }

private:
    std::string_view Hex(unsigned long long number, std::size_t width) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        char* end = text_ + sizeof text_;
        char* at = end;
        do {
            *--at = kDigits[number & 0xFu];
            number >>= 4;
        } while (number != 0);
        while (static_cast<std::size_t>(end - at) < width) *--at = '0';
        *--at = 'x';
        *--at = '0';
        return {at, static_cast<std::size_t>(end - at)};
    }

    char text_[24];
};

void Vector(JsonStream* json, std::string_view key, const D3DXVECTOR3& vector) {
    json->PlainKey(key);
    json->BeginArray();
    json->Float(vector.x);
    json->Float(vector.y);
    json->Float(vector.z);
    json->EndArray();
}

void TextField(JsonStream* json, std::string_view key, std::string_view text) {
    json->PlainKey(key);
    json->Text(text);
}

void UnsignedField(JsonStream* json, std::string_view key, unsigned long long number) {
    json->PlainKey(key);
    json->Unsigned(number);
}

void SignedField(JsonStream* json, std::string_view key, long long number) {
    json->PlainKey(key);
    json->Signed(number);
}

void BoolField(JsonStream* json, std::string_view key, bool value) {
    json->PlainKey(key);
    json->Bool(value);
}

void FloatField(JsonStream* json, std::string_view key, float number) {
    json->PlainKey(key);
    json->Float(number);
}

void EntityField(JsonStream* json, long long entity) {
    json->PlainKey("entity");
    if (entity == kNoEntity)
        json->Null();
    else
        json->Signed(entity);
}

void Shader(JsonStream* json, Scratch* scratch, const std::string& name, const void* handle) {
    json->PlainKey("shader");
    json->BeginObject();
    TextField(json, "name", name);
    TextField(json, "handle", scratch->Address(handle));
    json->EndObject();
}

void Entities(JsonStream* json, const RunRecord& record) {
    Scratch scratch;
    json->PlainKey("entities");
    json->BeginArray();
    for (const EntityRow& row : record.entities) {
        if (!row.ofClass) continue;
        json->BeginObject();
        UnsignedField(json, "index", row.mapIndex);
        UnsignedField(json, "line", row.line);
        TextField(json, "classname", row.classname);
        Vector(json, "position", row.position);
        SignedField(json, "brushModel", row.brushModel);
        UnsignedField(json, "brushes", row.brushes);
        UnsignedField(json, "patches", row.patches);
        TextField(json, "result", scratch.Hex32(static_cast<uint32_t>(row.createResult)));
        json->EndObject();
    }
    json->EndArray();
}

void Projectors(JsonStream* json, const RunRecord& record) {
    Scratch scratch;
    json->PlainKey("projectors");
    json->BeginArray();
    for (const ProjectorRow& row : record.projectors) {
        json->BeginObject();
        EntityField(json, row.entity);
        UnsignedField(json, "line", row.line);
        Vector(json, "position", row.position);
        Vector(json, "axis", row.axis);
        // The axis as passed is the engine's; beside it, the map's own.
        const MapVector mapAxis = MapFrameOf(row.axis);
        Vector(json, "mapAxis",
               D3DXVECTOR3{static_cast<float>(mapAxis.x), static_cast<float>(mapAxis.y),
                           static_cast<float>(mapAxis.z)});
        SignedField(json, "kind", row.kind);
        Shader(json, &scratch, row.shaderName, row.shaderHandle);
        TextField(json, "color", scratch.Hex32(row.color));
        FloatField(json, "radius", row.radius);
        FloatField(json, "height", row.height);
        FloatField(json, "angle", row.angle);
        json->PlainKey("args9to12");
        json->BeginArray();
        json->Signed(row.arg9);
        json->Signed(row.arg10);
        json->Unsigned(row.arg11);
        json->Signed(row.arg12);
        json->EndArray();
        BoolField(json, "granted", row.granted);
        json->EndObject();
    }
    json->EndArray();
}

void Lights(JsonStream* json, const RunRecord& record) {
    Scratch scratch;
    json->PlainKey("lights");
    json->BeginArray();
    for (const LightRow& row : record.lights) {
        json->BeginObject();
        EntityField(json, row.entity);
        UnsignedField(json, "line", row.line);
        Vector(json, "position", row.position);
        FloatField(json, "radius", row.radius);
        TextField(json, "diffuse", scratch.Hex32(row.diffuse));
        TextField(json, "ambient", scratch.Hex32(row.ambient));
        Shader(json, &scratch, row.shaderName, row.shaderHandle);
        json->EndObject();
    }
    json->EndArray();
}

void Shaders(JsonStream* json, const RunRecord& record) {
    Scratch scratch;
    json->PlainKey("shaders");
    json->BeginObject();
    UnsignedField(json, "created", record.shadersCreated);
    UnsignedField(json, "destroyed", record.shadersDestroyed);
    UnsignedField(json, "live", record.shadersLive);
    UnsignedField(json, "badDestroys", record.badShaderDestroys);
    json->PlainKey("list");
    json->BeginArray();
    for (const ShaderRow& row : record.shaders) {
        json->BeginObject();
        TextField(json, "handle", scratch.Address(row.handle));
        TextField(json, "name", row.name);
        BoolField(json, "live", row.live);
        json->EndObject();
    }
    json->EndArray();
    json->EndObject();
}

void BrushModels(JsonStream* json, const RunRecord& record) {
    json->PlainKey("brushModels");
    json->BeginObject();
    UnsignedField(json, "draws", record.brushDraws);
    json->PlainKey("byModel");
    json->BeginArray();
    for (const BrushRow& row : record.brushModels) {
        json->BeginObject();
        SignedField(json, "model", row.model);
        UnsignedField(json, "draws", row.draws);
        json->EndObject();
    }
    json->EndArray();
    json->EndObject();
}

// The plan's counts are known only when the run solved the brushes.
void Geometry(JsonStream* json, const GeometryCounts& geometry) {
    const auto solved = [&](std::string_view key, std::size_t count) {
        json->PlainKey(key);
        if (geometry.solved)
            json->Unsigned(count);
        else
            json->Null();
    };
    json->PlainKey("geometry");
    json->BeginObject();
    UnsignedField(json, "brushes", geometry.brushes);
    UnsignedField(json, "patches", geometry.patches);
    solved("drawnBrushes", geometry.drawnBrushes);
    solved("drawnPatches", geometry.drawnPatches);
    solved("skippedBrushes", geometry.SkippedBrushes());
    json->EndObject();
}

void Leaks(JsonStream* json, const LeakSummary& leaks) {
    json->PlainKey("leakTracker");
    json->BeginObject();
    BoolField(json, "clean", leaks.clean);
    UnsignedField(json, "allocated", leaks.allocated);
    UnsignedField(json, "freed", leaks.freed);
    UnsignedField(json, "live", leaks.live);
    UnsignedField(json, "badFrees", leaks.badFrees);
    UnsignedField(json, "duplicateAllocs", leaks.duplicateAllocs);
    UnsignedField(json, "failures", leaks.failures);
    TextField(json, "report", leaks.report);
    json->EndObject();
}

void FileStepField(JsonStream* json, std::string_view key, const FileStep& step) {
    json->PlainKey(key);
    if (!step.requested) return json->Null();
    json->BeginObject();
    TextField(json, "path", step.path);
    BoolField(json, "done", step.done);
    json->EndObject();
}

void Write(JsonStream* json, const RunRecord& record) {
    json->BeginObject();
    TextField(json, "map", record.mapPath);
    SignedField(json, "mapVersion", record.mapVersion);
    TextField(json, "plugin", record.pluginPath);
    TextField(json, "class", record.className);
    TextField(json, "module", record.moduleText);
    TextField(json, "autosave", record.autosavePath);
    SignedField(json, "frames", record.frames);
    UnsignedField(json, "mapEntities", record.entities.size());
    Entities(json, record);
    TextField(json, "console", record.console);
    Projectors(json, record);
    UnsignedField(json, "projectorRequests", record.projectorRequests);
    Lights(json, record);
    UnsignedField(json, "lightRequests", record.lightRequests);
    Shaders(json, record);
    BrushModels(json, record);
    Geometry(json, record.geometry);
    Leaks(json, record.leaks);
    FileStepField(json, "save", record.save);
    FileStepField(json, "backup", record.backup);
    BoolField(json, "clean", record.problems.empty());
    json->PlainKey("problems");
    json->BeginArray();
    for (const std::string& problem : record.problems) json->Text(problem);
    json->EndArray();
    json->EndObject();
}

}  // namespace

bool WriteJsonReport(const RunRecord& record, std::FILE* out) {
    JsonStream json(out);
    Write(&json, record);
    return json.Finish();
}

std::string JsonReportText(const RunRecord& record) {
    std::string text;
    JsonStream json(&text);
    Write(&json, record);
    json.Finish();
    return text;
}

}  // namespace vekHost
