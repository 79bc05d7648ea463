// The JSON report, streamed: every value appended in place to the stream's
// buffer, keys in the order written.
#include "vekhost/run/report/JsonReport.h"

#include "common/NumberFormat.h"
#include "vekhost/run/record/PlanRole.h"
#include "writers/JsonStream.h"

namespace vekHost {

namespace {

// The hex and address texts of a row, as NumberFormat writes them
// ("0x0000FFFF", "0x1000", "null"), made in place.
class Scratch {
public:
    // The view returned points into text_, and the next call of either method overwrites it. Each
    // text must therefore be written out before another is made from the same Scratch.
    std::string_view Hex32(uint32_t number) { return Made(WriteHex32Text(text_, number)); }
    std::string_view Address(const void* address) { return Made(WriteAddressText(text_, address)); }

private:
    // The end pointer gives the length, so the text needs no terminator.
    std::string_view Made(const char* end) const {
        return {text_, static_cast<std::size_t>(end - text_)};
    }

    // One buffer serves both kinds of text, so its size has to cover the longer of them.
    char text_[kMostHexTextBytes];
};

void Vector(JsonStream* json, std::string_view key, const D3DXVECTOR3& vector) {
    json->PlainKey(key);
    json->BeginArray();
    json->Float(vector.x);
    json->Float(vector.y);
    json->Float(vector.z);
    json->EndArray();
}

// A request that belongs to no entity is written as null, so a reader cannot take the marker value
// for an index.
void EntityField(JsonStream* json, long long entity) {
    json->PlainKey("entity");
    if (entity == kNoEntity)
        json->Null();
    else
        json->Signed(entity);
}

// Borrows the caller's scratch for the address. That overwrites whatever text the caller made
// last, which has to be in the stream by then.
void Shader(JsonStream* json, Scratch* scratch, const std::string& name, const void* handle) {
    json->PlainKey("shader");
    json->BeginObject();
    json->TextField("name", name);
    json->TextField("handle", scratch->Address(handle));
    json->EndObject();
}

void Entities(JsonStream* json, const RunRecord& record) {
    Scratch scratch;
    json->PlainKey("entities");
    json->BeginArray();
    for (const EntityRow& row : record.entities) {
        // Only entities of the class are listed, so a row's place in the array is not its map
        // index; the index field gives that. The total over all entities is written separately, as
        // mapEntities.
        if (!row.ofClass) continue;
        json->BeginObject();
        json->UnsignedField("index", row.mapIndex);
        json->UnsignedField("line", row.line);
        json->TextField("classname", row.classname);
        Vector(json, "position", row.position);
        json->SignedField("brushModel", row.brushModel);
        json->UnsignedField("brushes", row.brushes);
        json->UnsignedField("patches", row.patches);
        // The cast keeps the bits, so a negative result shows as its 32-bit pattern: -1 is
        // 0xFFFFFFFF.
        json->TextField("result", scratch.Hex32(static_cast<uint32_t>(row.createResult)));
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
        json->UnsignedField("line", row.line);
        Vector(json, "position", row.position);
        Vector(json, "axis", row.axis);
        // The axis as passed is the engine's; beside it, the map's own.
        const MapVector mapAxis = MapFrameOf(row.axis);
        // The casts are needed because braces do not allow an implicit narrowing to float, and
        // Vector takes the same type for all its callers.
        Vector(json, "mapAxis",
               D3DXVECTOR3{static_cast<float>(mapAxis.x), static_cast<float>(mapAxis.y),
                           static_cast<float>(mapAxis.z)});
        json->SignedField("kind", row.kind);
        // The handle's text is written inside Shader before the color reuses the scratch on the
        // next line.
        Shader(json, &scratch, row.shaderName, row.shaderHandle);
        json->TextField("color", scratch.Hex32(row.color));
        json->FloatField("radius", row.radius);
        json->FloatField("height", row.height);
        json->FloatField("angle", row.angle);
        // The four arguments stand in the order of their numbers; the third is written as
        // unsigned, the others as signed.
        json->PlainKey("args9to12");
        json->BeginArray();
        json->Signed(row.arg9);
        json->Signed(row.arg10);
        json->Unsigned(row.arg11);
        json->Signed(row.arg12);
        json->EndArray();
        json->BoolField("granted", row.granted);
        json->EndObject();
    }
    json->EndArray();
}

void Lights(JsonStream* json, const RunRecord& record) {
    Scratch scratch;
    json->PlainKey("lights");
    json->BeginArray();
    // The fields common with projectors have the same names and forms, so a reader can handle both
    // lists alike.
    for (const LightRow& row : record.lights) {
        json->BeginObject();
        EntityField(json, row.entity);
        json->UnsignedField("line", row.line);
        Vector(json, "position", row.position);
        json->FloatField("radius", row.radius);
        json->TextField("diffuse", scratch.Hex32(row.diffuse));
        json->TextField("ambient", scratch.Hex32(row.ambient));
        Shader(json, &scratch, row.shaderName, row.shaderHandle);
        json->EndObject();
    }
    json->EndArray();
}

void Shaders(JsonStream* json, const RunRecord& record) {
    Scratch scratch;
    json->PlainKey("shaders");
    json->BeginObject();
    json->UnsignedField("created", record.shadersCreated);
    json->UnsignedField("destroyed", record.shadersDestroyed);
    json->UnsignedField("live", record.shadersLive);
    json->UnsignedField("badDestroys", record.badShaderDestroys);
    json->PlainKey("list");
    json->BeginArray();
    // The handle is formatted by the same Address call as in the projectors and lights, so equal
    // handles give equal texts and the lists can be matched by them.
    for (const ShaderRow& row : record.shaders) {
        json->BeginObject();
        json->TextField("handle", scratch.Address(row.handle));
        json->TextField("name", row.name);
        json->BoolField("live", row.live);
        json->EndObject();
    }
    json->EndArray();
    json->EndObject();
}

void BrushModels(JsonStream* json, const RunRecord& record) {
    json->PlainKey("brushModels");
    json->BeginObject();
    // The total number of draws stands beside the list that splits the draws by model.
    json->UnsignedField("draws", record.brushDraws);
    json->PlainKey("byModel");
    json->BeginArray();
    for (const BrushRow& row : record.brushModels) {
        json->BeginObject();
        json->SignedField("model", row.model);
        json->UnsignedField("draws", row.draws);
        json->EndObject();
    }
    json->EndArray();
    json->EndObject();
}

// The plan's counts are known only when the run solved the brushes.
void Geometry(JsonStream* json, const GeometryCounts& geometry) {
    // Writes null for a count that was never worked out, which a 0 would pass off as a plan that
    // drew nothing. The key is written either way, so the object has the same fields for every
    // run.
    const auto solved = [&](std::string_view key, std::size_t count) {
        json->PlainKey(key);
        if (geometry.solved)
            json->Unsigned(count);
        else
            json->Null();
    };
    json->PlainKey("geometry");
    json->BeginObject();
    json->UnsignedField("brushes", geometry.brushes);
    json->UnsignedField("patches", geometry.patches);
    solved("drawnBrushes", geometry.drawnBrushes);
    solved("drawnPatches", geometry.drawnPatches);
    // One sum over the six reasons for leaving out a brush: 2 with too few planes and 1 open solid
    // give 3. Patches that could not be read are not part of it.
    solved("skippedBrushes", geometry.SkippedBrushes());
    json->EndObject();
}

void Leaks(JsonStream* json, const LeakSummary& leaks) {
    json->PlainKey("leakTracker");
    json->BeginObject();
    json->BoolField("clean", leaks.clean);
    json->UnsignedField("allocated", leaks.allocated);
    json->UnsignedField("freed", leaks.freed);
    json->UnsignedField("live", leaks.live);
    json->UnsignedField("badFrees", leaks.badFrees);
    json->UnsignedField("duplicateAllocs", leaks.duplicateAllocs);
    json->UnsignedField("failures", leaks.failures);
    json->TextField("report", leaks.report);
    json->EndObject();
}

void FileStepField(JsonStream* json, std::string_view key, const FileStep& step) {
    json->PlainKey(key);
    // The key is already in the stream at this point, so a value has to follow it even when the
    // step was not requested.
    if (!step.requested) return json->Null();
    json->BeginObject();
    json->TextField("path", step.path);
    json->BoolField("done", step.done);
    json->EndObject();
}

// Both public functions go through here, so the file and the string get the same fields in the
// same order. Each Begin needs its End on every path, or the values after it land inside the wrong
// object.
void Write(JsonStream* json, const RunRecord& record) {
    json->BeginObject();
    json->TextField("map", record.mapPath);
    json->SignedField("mapVersion", record.mapVersion);
    json->TextField("plugin", record.pluginPath);
    json->TextField("class", record.className);
    json->TextField("module", record.moduleText);
    json->TextField("autosave", record.autosavePath);
    json->SignedField("frames", record.frames);
    json->UnsignedField("mapEntities", record.entities.size());
    Entities(json, record);
    json->TextField("console", record.console);
    Projectors(json, record);
    json->UnsignedField("projectorRequests", record.projectorRequests);
    Lights(json, record);
    json->UnsignedField("lightRequests", record.lightRequests);
    Shaders(json, record);
    BrushModels(json, record);
    Geometry(json, record.geometry);
    Leaks(json, record.leaks);
    FileStepField(json, "save", record.save);
    FileStepField(json, "backup", record.backup);
    // Derived from the problem list, so the two cannot disagree. It speaks for the whole run,
    // unlike the leak tracker's own clean field.
    json->BoolField("clean", record.problems.empty());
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
    // No write above is checked on its own; the caller learns of the outcome only through what
    // Finish returns.
    return json.Finish();
}

std::string JsonReportText(const RunRecord& record) {
    std::string text;
    // The stream keeps writing to text through this pointer, so text is declared first and
    // outlives it.
    JsonStream json(&text);
    Write(&json, record);
    // Called before text is returned, so that the report is complete in the string by then.
    json.Finish();
    return text;
}

}  // namespace vekHost
