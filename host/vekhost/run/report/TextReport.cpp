// The text report, section by section. Every text that came from the map,
// the plug-in or the command line goes through Printable: a control byte
// in a map's value must not reach the terminal as a command.
#include "vekhost/run/report/TextReport.h"

#include <string_view>
#include <utility>

#include "common/NumberFormat.h"
#include "geometry/BlockOutline.h"
#include "vekhost/run/record/PlanRole.h"
#include "writers/TextTable.h"
#include "writers/Utf8Text.h"

namespace vekHost {

// Prints a run's record as text, each section a function of one shared signature that
// WriteTextReport runs in turn. Short sections are made as one string and written by Put, while
// entities, projectors and lights fill a table that writes itself to the file under a heading. The
// functions before the unnamed namespace spell brush models and entity numbers, in a form that
// appends to a table cell and one that returns a string. Optional sections return an empty string,
// which writes nothing.
void AppendBrushModelText(std::string* text, int32_t model) {
    if (model == kNoBrushModel) {
        *text += "none";
        return;
    }
    // Model 3 reads "*3"; a negative number other than kNoBrushModel is printed bare, sign and
    // all.
    if (model >= 0) *text += '*';
    AppendIntText(text, model);
}

std::string BrushModelText(int32_t model) {
    std::string text;
    AppendBrushModelText(&text, model);
    return text;
}

// kNoEntity is a marker value, so it prints as "?" and cannot be taken for a real entity number.
void AppendEntityText(std::string* text, long long entity) {
    if (entity == kNoEntity)
        *text += '?';
    else
        AppendIntText(text, entity);
}

std::string EntityText(long long entity) {
    std::string text;
    AppendEntityText(&text, entity);
    return text;
}

namespace {

const std::string kIndent = "  ";

// Gives "name (address)", or "? (address)" without a name. The address lets a row be matched with
// the handle column of the shaders table even then.
void AppendShaderText(std::string* text, const std::string& name, const void* handle) {
    if (name.empty())
        *text += '?';
    else
        AppendPrintable(text, name);
    *text += " (";
    AppendAddressText(text, handle);
    *text += ')';
}

// The leading line break sets the section apart from the one before, which therefore has to end
// its own last line.
std::string Heading(const char* title, std::size_t count) {
    return std::string("\n") + title + " (" + UnsignedText(count) + ")\n";
}

// An empty text counts as written, 0 bytes of 0, which the optional parts such as CountedOnly and
// Files rely on.
bool Put(const std::string& text, std::FILE* out) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

std::string Header(const RunRecord& record) {
    // The map's row stands where other tables pass their column names.
    TextTable table({"map", Printable(record.mapPath)});
    // The map file's "Version N" line, which the brushDef3 editors write.
    table.AddRow({"version", record.mapVersion != 0 ? IntText(record.mapVersion) : "none"});
    table.AddRow({"plug-in", Printable(record.pluginPath)});
    table.AddRow({"class", Printable(record.className) + ": " + UnsignedText(record.classEntities) +
                               " of " + UnsignedText(record.entities.size()) + " map entities"});
    table.AddRow({"module", Printable(record.moduleText)});
    table.AddRow({"autosave", Printable(record.autosavePath)});
    table.AddRow({"frames", IntText(record.frames)});
    return "vekhost run\n" + table.Render(kIndent);
}

// The console text line by line; the SDK starts each message with a line
// break, so an empty first and last line carry nothing.
std::string Console(const std::string& console) {
    std::string text = "\nconsole (what the plug-in printed)\n";
    std::size_t begin = 0;
    std::size_t end = console.size();
    // Only one break is dropped at each end, so further empty lines that the plug-in printed are
    // kept. The second test uses the moved begin: for a console of a single line break both ends
    // meet at 1, and the section says "(nothing)".
    if (begin < end && console[begin] == '\n') ++begin;
    if (end > begin && console[end - 1] == '\n') --end;
    if (begin >= end) return text + kIndent + "(nothing)\n";
    // With "\nA\n\nB\n" begin is 1 and end is 5, and the loop prints "A", an empty line and "B".
    // Running while begin equals end keeps an empty last line that remains after the trimming.
    while (begin <= end) {
        std::size_t stop = console.find('\n', begin);
        if (stop == std::string::npos || stop > end) stop = end;
        text += kIndent;
        AppendPrintable(&text, std::string_view(console).substr(begin, stop - begin));
        text += '\n';
        begin = stop + 1;
    }
    return text;
}

bool Entities(const RunRecord& record, std::FILE* out) {
    TextTable table(
        {"entity", "line", "position", "brush model", "brushes", "patches", "CreateCustomStatic"});
    table.ReserveRows(record.classEntities);
    for (const EntityRow& row : record.entities) {
        if (!row.ofClass) continue;
        // Cells are filled in place in the order of the column names, and EndRow closes the row. A
        // new column needs its name above and its cell here at the same position.
        AppendUnsignedText(&table.NewCell(), row.mapIndex);
        AppendUnsignedText(&table.NewCell(), row.line);
        AppendVectorText(&table.NewCell(), row.position);
        AppendBrushModelText(&table.NewCell(), row.brushModel);
        AppendUnsignedText(&table.NewCell(), row.brushes);
        AppendUnsignedText(&table.NewCell(), row.patches);
        std::string& result = table.NewCell();
        // Success is a plain 0 and stands out from the hex codes. The cast shows a negative result
        // by its bits: -1 is written as FFFFFFFF.
        if (row.createResult == 0)
            result += '0';
        else
            AppendHex32Text(&result, static_cast<uint32_t>(row.createResult));
        table.EndRow();
    }
    // The heading must reach the file before the table. Its result is kept aside so that the table
    // is still written when the heading failed.
    const bool headed = Put(Heading("entities of the class", record.classEntities), out);
    return table.Write(kIndent, out) && headed;
}

// Requests made during the draw events are counted, not listed.
std::string CountedOnly(std::size_t requests, std::size_t listed) {
    // Guards the subtraction below, which is unsigned and would wrap if fewer were requested than
    // listed. 12 requests with 10 listed give "and 2 more"; equal counts give no line.
    if (requests <= listed) return "";
    return kIndent + "and " + UnsignedText(requests - listed) +
           " more requested during the draw events, counted only\n";
}

bool Projectors(const RunRecord& record, std::FILE* out) {
    TextTable table({"entity", "line", "position", "axis", "map axis", "kind", "shader", "color",
                     "radius", "height", "angle", "args 9-12"});
    table.ReserveRows(record.projectors.size());
    for (const ProjectorRow& row : record.projectors) {
        AppendEntityText(&table.NewCell(), row.entity);
        AppendUnsignedText(&table.NewCell(), row.line);
        AppendVectorText(&table.NewCell(), row.position);
        AppendVectorText(&table.NewCell(), row.axis);
        // The axis as passed is the engine's; beside it, the map's own.
        const MapVector mapAxis = MapFrameOf(row.axis);
        // Narrowed back to floats so that both axes are formatted by the same function and can be
        // compared by eye.
        AppendVectorText(&table.NewCell(),
                         D3DXVECTOR3{static_cast<float>(mapAxis.x), static_cast<float>(mapAxis.y),
                                     static_cast<float>(mapAxis.z)});
        AppendIntText(&table.NewCell(), row.kind);
        AppendShaderText(&table.NewCell(), row.shaderName, row.shaderHandle);
        AppendHex32Text(&table.NewCell(), row.color);
        AppendFloatText(&table.NewCell(), row.radius);
        AppendFloatText(&table.NewCell(), row.height);
        AppendFloatText(&table.NewCell(), row.angle);
        // The last four arguments share one cell, so this reference is used for all of them before
        // EndRow.
        std::string& args = table.NewCell();
        AppendIntText(&args, row.arg9);
        args += ' ';
        AppendIntText(&args, row.arg10);
        args += ' ';
        AppendIntText(&args, row.arg11);
        args += ' ';
        AppendIntText(&args, row.arg12);
        table.EndRow();
    }
    const bool headed = Put(Heading("projectors", record.projectors.size()), out);
    const bool tabled = table.Write(kIndent, out);
    // Put comes first in the expression so that the line on uncounted rows is written whatever
    // became of the heading and the table.
    return Put(CountedOnly(record.projectorRequests, record.projectors.size()), out) && headed &&
           tabled;
}

// Follows the same steps as Projectors: fill the rows, then write heading, table and the line for
// requests beyond those listed.
bool Lights(const RunRecord& record, std::FILE* out) {
    TextTable table({"entity", "line", "position", "radius", "diffuse", "ambient", "shader"});
    table.ReserveRows(record.lights.size());
    for (const LightRow& row : record.lights) {
        AppendEntityText(&table.NewCell(), row.entity);
        AppendUnsignedText(&table.NewCell(), row.line);
        AppendVectorText(&table.NewCell(), row.position);
        AppendFloatText(&table.NewCell(), row.radius);
        AppendHex32Text(&table.NewCell(), row.diffuse);
        AppendHex32Text(&table.NewCell(), row.ambient);
        AppendShaderText(&table.NewCell(), row.shaderName, row.shaderHandle);
        table.EndRow();
    }
    const bool headed = Put(Heading("omni lights", record.lights.size()), out);
    const bool tabled = table.Write(kIndent, out);
    return Put(CountedOnly(record.lightRequests, record.lights.size()), out) && headed && tabled;
}

std::string Shaders(const RunRecord& record) {
    std::string text = "\nshaders: " + UnsignedText(record.shadersCreated) + " created, " +
                       UnsignedText(record.shadersDestroyed) + " destroyed, " +
                       UnsignedText(record.shadersLive) + " live";
    // Mentioned only when there were any, so an ordinary run's line stays short.
    if (record.badShaderDestroys > 0)
        text += ", " + UnsignedText(record.badShaderDestroys) + " bad destroys";
    text += '\n';
    TextTable table({"handle", "name", "state"});
    // A shader never destroyed is set in capitals, to stand out in a long list.
    for (const ShaderRow& row : record.shaders)
        table.AddRow(
            {AddressText(row.handle), Printable(row.name), row.live ? "LIVE" : "destroyed"});
    return text + table.Render(kIndent);
}

std::string BrushModels(const RunRecord& record) {
    std::string text = "\nbrush models drawn: " + UnsignedText(record.brushDraws) + " draws\n";
    TextTable table({"model", "draws"});
    for (const BrushRow& row : record.brushModels)
        table.AddRow({BrushModelText(row.model), UnsignedText(row.draws)});
    return text + table.Render(kIndent);
}

// The map's brushes and patches: how many, how many the plan draws and why
// the others not, and every entity that has any.
std::string Geometry(const RunRecord& record) {
    const GeometryCounts& counts = record.geometry;
    std::string text = "\ngeometry: brushes " + UnsignedText(counts.brushes) + "; patches " +
                       UnsignedText(counts.patches) + '\n';
    if (counts.solved) {
        // Replaces the line above rather than adding to it. Without solved the drawn counts are
        // left out, as a 0 there would read as if nothing could be drawn.
        text = "\ngeometry: brushes " + UnsignedText(counts.brushes) + ", " +
               UnsignedText(counts.drawnBrushes) + " drawn in the plan; patches " +
               UnsignedText(counts.patches) + ", " + UnsignedText(counts.drawnPatches) + " drawn\n";
    }
    // The array below keeps only a pointer into this string, so it has to live until the loop over
    // the reasons is done.
    const std::string tooMany = "brushes of more than " + UnsignedText(kMostBrushPlanes) +
                                " planes (more than an editor writes)";
    const std::pair<std::size_t, const char*> skipped[] = {
        {counts.tooFewPlanes, "brushes of fewer than 4 planes"},
        {counts.tooManyPlanes, tooMany.c_str()},
        {counts.badPlanes, "brushes with a plane of points in a line"},
        {counts.openSolids, "open brushes (parallel sides, no cap)"},
        {counts.emptySolids, "empty brushes (no volume behind the planes)"},
        {counts.unreadable, "brushes whose planes cannot be read"},
        {counts.unreadablePatches, "patches with no outline in plan"}};
    // Reasons with a count of zero are passed over, so a map whose brushes are all drawn gets no
    // skipped lines.
    for (const auto& reason : skipped)
        if (reason.first > 0)
            text += kIndent + "skipped: " + UnsignedText(reason.first) + " " + reason.second + '\n';
    TextTable table({"entity", "line", "classname", "brushes", "patches"});
    bool any = false;
    for (const EntityRow& row : record.entities) {
        // Covers entities of every class, unlike the table in Entities, but only those with a
        // brush or a patch.
        if (row.brushes == 0 && row.patches == 0) continue;
        any = true;
        table.AddRow({UnsignedText(row.mapIndex), UnsignedText(row.line), Printable(row.classname),
                      UnsignedText(row.brushes), UnsignedText(row.patches)});
    }
    // Without such an entity the table would be column names alone, so it is left out.
    return any ? text + table.Render(kIndent) : text;
}

std::string Leaks(const RunRecord& record) {
    std::string text = "\nleak tracker\n";
    const std::string& report = record.leaks.report;
    // Stops at the end of the text, so a closing line break adds no empty line: "A\nB\n" gives two
    // lines. An empty report leaves just the heading.
    for (std::size_t begin = 0; begin < report.size();) {
        std::size_t stop = report.find('\n', begin);
        if (stop == std::string::npos) stop = report.size();
        text += kIndent;
        AppendPrintable(&text, std::string_view(report).substr(begin, stop - begin));
        text += '\n';
        begin = stop + 1;
    }
    return text;
}

std::string Files(const RunRecord& record) {
    std::string text;
    if (record.save.requested)
        text += "\nsave: " + Printable(record.save.path) +
                (record.save.done ? " written" : " FAILED") + '\n';
    // The save line brings the blank line that opens the section; the backup line adds it only
    // when there was no save. With neither, the section is empty.
    if (record.backup.requested)
        text += std::string(record.save.requested ? "" : "\n") +
                "backup: " + Printable(record.backup.path) +
                (record.backup.done ? " backed up" : " FAILED") + '\n';
    return text;
}

std::string Result(const RunRecord& record) {
    if (record.problems.empty()) return "\nresult: clean\n";
    std::string text = "\nresult: FAILED:";
    // A space leads the first problem and "; " the others, as in "FAILED: a; b".
    for (std::size_t i = 0; i < record.problems.size(); ++i)
        text += (i == 0 ? " " : "; ") + Printable(record.problems[i]);
    return text + '\n';
}

// A section small enough to be made whole before it is written.
template <std::string (*Make)(const RunRecord&)>
bool Whole(const RunRecord& record, std::FILE* out) {
    return Put(Make(record), out);
}

// Console takes only the text, so this gives it the signature Whole asks for.
std::string ConsoleOf(const RunRecord& record) { return Console(record.console); }

}  // namespace

// Section by section, and the tables that have a row an entity a piece at a
// time, so the report never stands whole in memory beside the run's record.
bool WriteTextReport(const RunRecord& record, std::FILE* out) {
    using Section = bool (*)(const RunRecord&, std::FILE*);
    const Section sections[] = {Whole<Header>,      Whole<ConsoleOf>, Entities,
                                Projectors,         Lights,           Whole<Shaders>,
                                Whole<BrushModels>, Whole<Geometry>,  Whole<Leaks>,
                                Whole<Files>,       Whole<Result>};
    // The sections' own results are passed over: a failed write sets the stream's error indicator,
    // which stays set until the check below, and the later sections are still tried.
    for (Section section : sections) section(record, out);
    // The flush comes first because buffered text may fail only when it is pushed out, as on a
    // full disk.
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}

}  // namespace vekHost
