// The SVG plan: world coordinates are used as they are, y negated, and the
// viewBox is fitted around them, the brushes and the projectors' reach
// included; sizes of marks and texts follow the plan's extent so that any
// map scale stays readable. Drawn bottom up: the level's brushes, the
// models' footprints and the patches, the lights' and projectors' circles,
// the axes, the markers, and the labels that find a free place.
#include "vekhost/run/report/SvgReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/NumberFormat.h"
#include "writers/XmlText.h"

namespace vekHost {

namespace {

const char* const kClassColor = "#d62728";
const char* const kOtherColor = "#8c8c8c";
const char* const kAxisColor = "#1f77b4";
const char* const kDefaultLightColor = "#ff9f1c";

const char* const kFloorFill = "#8d99a6";
const char* const kFloorStroke = "#3d4650";
const char* const kModelFill = "#2a9d8f";
const char* const kModelStroke = "#1d6b62";
const char* const kPatchStroke = "#7b4fa6";

// The shortest text that reads back as the same float: what the map and
// the plug-in hold are floats, and a double's digits of them ("29.700000000000003")
// say nothing more. No "-0", and a number beyond a float's range (only in a
// plan of such positions, which are never drawn) as 0.
std::string Num(double number) {
    float value = static_cast<float>(number);
    if (!std::isfinite(value) || value == 0.0f) value = 0.0f;
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// The light's diffuse color without its alpha, or a default for black.
std::string RgbOf(uint32_t color) {
    const uint32_t rgb = color & 0x00FFFFFFu;
    if (rgb == 0) return kDefaultLightColor;
    const std::string hex = Hex32Text(rgb);  // 0x00RRGGBB
    return "#" + hex.substr(4);
}

class Bounds {
public:
    void Add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (empty_) {
            minX_ = maxX_ = x;
            minY_ = maxY_ = y;
        }
        minX_ = std::min(minX_, x);
        maxX_ = std::max(maxX_, x);
        minY_ = std::min(minY_, y);
        maxY_ = std::max(maxY_, y);
        empty_ = false;
    }
    void AddBox(double x, double y, double half) {
        Add(x - half, y - half);
        Add(x + half, y + half);
    }
    bool Empty() const { return empty_; }
    double MinX() const { return minX_; }
    double MaxX() const { return maxX_; }
    double MinY() const { return minY_; }
    double MaxY() const { return maxY_; }

private:
    bool empty_ = true;
    double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

struct Arrow {
    double x, y;   // start, world coordinates
    double dx, dy;  // unit direction in the plan, or 0 0 for an axis along z
    bool towardsViewer;  // for an axis along z: +z
};

bool UsableRadius(float radius) { return std::isfinite(radius) && radius > 0.0f; }

std::vector<Arrow> ArrowsOf(const RunRecord& record) {
    std::vector<Arrow> arrows;
    for (const ProjectorRow& row : record.projectors) {
        Arrow arrow{row.position.x, row.position.y, 0.0, 0.0, row.axis.z >= 0.0f};
        const double length = std::hypot(static_cast<double>(row.axis.x), row.axis.y);
        if (std::isfinite(length) && length > 1e-6) {
            arrow.dx = row.axis.x / length;
            arrow.dy = row.axis.y / length;
        }
        arrows.push_back(arrow);
    }
    return arrows;
}

// The light circles' fill, thinner the more they overlap: with hundreds
// over each other the level below must still show.
struct CircleStyle {
    double fillOpacity = 0.12;
    double strokeOpacity = 1.0;
};

class SvgWriter {
public:
    SvgWriter(double unit, CircleStyle circles) : unit_(unit), circles_(circles) {}

    void Line(const std::string& text) { out_ += text + '\n'; }

    void Dot(double x, double y, const char* color) {
        Line("  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(unit_ * 0.9) +
             "\" fill=\"" + color + "\"/>");
    }
    // A label whose text starts at (x, baseline) in the plan's own
    // coordinates, y down.
    void Label(double x, double baseline, const std::string& text, const char* color) {
        Line("  <text x=\"" + Num(x) + "\" y=\"" + Num(baseline) + "\" font-size=\"" +
             Num(unit_ * 2.6) + "\" fill=\"" + color + "\">" + XmlEscape(text) + "</text>");
    }
    // sample: the legend's, in the style of a single circle.
    void LightCircle(double x, double y, double radius, const std::string& color,
                     bool sample = false) {
        const CircleStyle style = sample ? CircleStyle() : circles_;
        std::string line = "  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" +
                           Num(radius) + "\" fill=\"" + color + "\" fill-opacity=\"" +
                           Num(style.fillOpacity) + "\" stroke=\"" + color + "\" stroke-width=\"" +
                           Num(unit_ * 0.15) + "\"";
        if (style.strokeOpacity < 1.0)
            line += " stroke-opacity=\"" + Num(style.strokeOpacity) + "\"";
        Line(line + "/>");
    }
    // A projector's reach: its radius around it, dashed so that it reads
    // apart from an omni light's filled circle, and unfilled so that any
    // number of them leave the level in view.
    void ReachCircle(double x, double y, double radius) {
        std::string line = "  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" +
                           Num(radius) + "\" fill=\"none\" stroke=\"" + kAxisColor +
                           "\" stroke-width=\"" + Num(unit_ * 0.15) + "\" stroke-dasharray=\"" +
                           Num(unit_ * 1.5) + " " + Num(unit_ * 1.0) + "\"";
        if (circles_.strokeOpacity < 1.0)
            line += " stroke-opacity=\"" + Num(circles_.strokeOpacity) + "\"";
        Line(line + "/>");
    }
    // A closed outline, or a line for two corners, in the group's style.
    void Shape(const PlanCorner* corners, uint32_t count) {
        std::string d;
        for (uint32_t i = 0; i < count; ++i) {
            d += i == 0 ? "M" : " L";
            d += Num(corners[i].x);
            d += ',';
            d += Num(-static_cast<double>(corners[i].y));
        }
        if (count >= 3) d += " Z";
        Line("    <path d=\"" + d + "\"/>");
    }
    // A small square in a group's style, for the legend.
    void Swatch(double x, double y, const std::string& style) {
        const double half = unit_ * 1.4;
        Line("  <rect x=\"" + Num(x - half) + "\" y=\"" + Num(-y - half) + "\" width=\"" +
             Num(2 * half) + "\" height=\"" + Num(2 * half) + "\" " + style + "/>");
    }
    // A bar of length world units from (x, y), with end ticks and its length.
    void ScaleBar(double x, double y, double length) {
        const double tick = unit_ * 1.2;
        Line("  <path d=\"M" + Num(x) + "," + Num(-y - tick) + " L" + Num(x) + "," + Num(-y) + " L" +
             Num(x + length) + "," + Num(-y) + " L" + Num(x + length) + "," + Num(-y - tick) +
             "\" fill=\"none\" stroke=\"black\" stroke-width=\"" + Num(unit_ * 0.4) + "\"/>");
        Line("  <text x=\"" + Num(x + length + unit_ * 1.5) + "\" y=\"" + Num(-y + unit_) +
             "\" font-size=\"" + Num(unit_ * 2.6) + "\" fill=\"black\">" + Num(length) +
             " units</text>");
    }
    void AxisArrow(const Arrow& arrow, double length) {
        if (arrow.dx == 0.0 && arrow.dy == 0.0) {
            ZMark(arrow.x, arrow.y, arrow.towardsViewer);
            return;
        }
        const double endX = arrow.x + arrow.dx * length;
        const double endY = arrow.y + arrow.dy * length;
        Line("  <line x1=\"" + Num(arrow.x) + "\" y1=\"" + Num(-arrow.y) + "\" x2=\"" + Num(endX) +
             "\" y2=\"" + Num(-endY) + "\" stroke=\"" + kAxisColor + "\" stroke-width=\"" +
             Num(unit_ * 0.5) + "\" marker-end=\"url(#arrowhead)\"/>");
    }
    void ZMark(double x, double y, bool towardsViewer) {
        const double ring = unit_ * 2.2;
        Line("  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(ring) +
             "\" fill=\"none\" stroke=\"" + kAxisColor + "\" stroke-width=\"" + Num(unit_ * 0.4) +
             "\"/>");
        if (towardsViewer) {
            Line("  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(unit_ * 0.5) +
                 "\" fill=\"" + kAxisColor + "\"/>");
            return;
        }
        const double arm = ring * 0.7;
        Line("  <path d=\"M" + Num(x - arm) + "," + Num(-y - arm) + " L" + Num(x + arm) + "," +
             Num(-y + arm) + " M" + Num(x - arm) + "," + Num(-y + arm) + " L" + Num(x + arm) + "," +
             Num(-y - arm) + "\" stroke=\"" + kAxisColor + "\" stroke-width=\"" + Num(unit_ * 0.4) +
             "\"/>");
    }

    const std::string& Text() const { return out_; }

private:
    double unit_;
    CircleStyle circles_;
    std::string out_;
};

// The length of the scale bar: 1, 2 or 5 times a power of ten, the
// largest such that is at most a quarter of the plan's extent.
double ScaleBarLength(double extent) {
    const double most = extent / 4.0;
    double length = std::pow(10.0, std::floor(std::log10(most)));
    for (const double factor : {5.0, 2.0})
        if (length * factor <= most) return length * factor;
    return length;
}

// What the plan draws, so that the legend explains that and nothing else.
struct Drawn {
    bool classEntity = false;
    bool otherEntity = false;
    bool light = false;
    bool reach = false;
    bool axisInPlan = false;
    bool axisAlongZ = false;
    std::size_t floorBrushes = 0;
    std::size_t modelBrushes = 0;
    std::size_t patches = 0;
    std::size_t labelsLeftOut = 0;
};

bool IsWorldspawn(const std::string& classname) {
    constexpr std::string_view kWorld = "worldspawn";
    if (classname.size() != kWorld.size()) return false;
    for (std::size_t i = 0; i < kWorld.size(); ++i)
        if ((classname[i] | 0x20) != kWorld[i]) return false;
    return true;
}

// Where each entity's marker stands in plan, if anywhere: its position, or
// for an entity of another class with brushes and no origin the centre of
// its brushes' extent (a brush entity of an editor source, whose brushes
// are where it is). The class's own stand where the run placed them.
struct Marker {
    bool shown = false;
    double x = 0.0, y = 0.0;
};

std::vector<Marker> MarkersOf(const RunRecord& record) {
    std::vector<Marker> markers(record.entities.size());
    std::vector<Bounds> extents;
    for (const PlanShape& shape : record.planShapes) {
        if (shape.entity >= record.entities.size()) continue;
        const EntityRow& row = record.entities[shape.entity];
        if (row.ofClass || row.originKey || IsWorldspawn(row.classname)) continue;
        if (extents.empty()) extents.resize(record.entities.size());
        for (uint32_t i = 0; i < shape.count; ++i) {
            const PlanCorner& corner = record.planCorners[shape.first + i];
            extents[shape.entity].Add(corner.x, corner.y);
        }
    }
    for (std::size_t i = 0; i < record.entities.size(); ++i) {
        const EntityRow& row = record.entities[i];
        Marker& marker = markers[i];
        if (!extents.empty() && !extents[i].Empty()) {
            marker = {true, (extents[i].MinX() + extents[i].MaxX()) / 2,
                      (extents[i].MinY() + extents[i].MaxY()) / 2};
        } else if (row.hasOrigin && Finite(row.position.x, row.position.y)) {
            marker = {true, row.position.x, row.position.y};
        }
    }
    return markers;
}

// A rectangle in the plan's coordinates, y down.
struct Box {
    double left, top, right, bottom;
    bool Overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// The boxes taken so far by markers and placed labels, found through a
// grid of cells so that a label looks only at its neighbours.
class TakenBoxes {
public:
    explicit TakenBoxes(double cell) : cell_(cell) {}

    void Add(const Box& box) {
        const uint32_t index = static_cast<uint32_t>(boxes_.size());
        boxes_.push_back(box);
        ForCells(box, [&](uint64_t key) {
            cells_[key].push_back(index);
            return true;
        });
    }
    bool Free(const Box& box) const {
        return ForCells(box, [&](uint64_t key) {
            const auto found = cells_.find(key);
            if (found == cells_.end()) return true;
            for (const uint32_t index : found->second)
                if (boxes_[index].Overlaps(box)) return false;
            return true;
        });
    }

private:
    template <typename Visit>
    bool ForCells(const Box& box, Visit visit) const {
        const int64_t x0 = Cell(box.left), x1 = Cell(box.right);
        const int64_t y0 = Cell(box.top), y1 = Cell(box.bottom);
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                if (!visit((static_cast<uint64_t>(x) << 32) ^ static_cast<uint64_t>(y & 0xFFFFFFFF)))
                    return false;
        return true;
    }
    int64_t Cell(double at) const {
        const double cell = std::floor(at / cell_);
        return static_cast<int64_t>(std::max(-1e9, std::min(1e9, cell)));
    }

    double cell_;
    std::vector<Box> boxes_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
};

// A label's width in the plan: its characters (not its UTF-8 bytes) at an
// average sans-serif advance.
double TextWidth(const std::string& text, double fontSize) {
    std::size_t characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return static_cast<double>(characters) * fontSize * 0.58;
}

struct PlacedLabel {
    double x, baseline;
    std::string text;
    const char* color;
};

}  // namespace

std::string RenderSvgPlan(const RunRecord& record) {
    Drawn drawn;
    Bounds bounds;
    const std::vector<Marker> markers = MarkersOf(record);
    for (std::size_t i = 0; i < record.entities.size(); ++i) {
        if (!markers[i].shown) continue;
        bounds.Add(markers[i].x, markers[i].y);
        (record.entities[i].ofClass ? drawn.classEntity : drawn.otherEntity) = true;
    }
    for (const PlanShape& shape : record.planShapes) {
        for (uint32_t i = 0; i < shape.count; ++i) {
            const PlanCorner& corner = record.planCorners[shape.first + i];
            bounds.Add(corner.x, corner.y);
        }
        const bool world = shape.entity < record.entities.size() &&
                           IsWorldspawn(record.entities[shape.entity].classname);
        ++(shape.patch ? drawn.patches : world ? drawn.floorBrushes : drawn.modelBrushes);
    }
    double lightArea = 0.0;
    for (const LightRow& light : record.lights) {
        if (!UsableRadius(light.radius) || !Finite(light.position.x, light.position.y)) continue;
        bounds.AddBox(light.position.x, light.position.y, light.radius);
        lightArea += 3.14159 * light.radius * light.radius;
        drawn.light = true;
    }
    std::size_t reaches = 0;
    for (const ProjectorRow& row : record.projectors) {
        if (!UsableRadius(row.radius) || !Finite(row.position.x, row.position.y)) continue;
        bounds.AddBox(row.position.x, row.position.y, row.radius);
        drawn.reach = true;
        ++reaches;
    }
    const std::vector<Arrow> arrows = ArrowsOf(record);
    for (const Arrow& arrow : arrows) {
        bounds.Add(arrow.x, arrow.y);
        (arrow.dx == 0.0 && arrow.dy == 0.0 ? drawn.axisAlongZ : drawn.axisInPlan) = true;
    }
    if (bounds.Empty()) bounds.AddBox(0.0, 0.0, 50.0);

    double extent = std::max(bounds.MaxX() - bounds.MinX(), bounds.MaxY() - bounds.MinY());
    if (!std::isfinite(extent) || extent < 1.0) extent = std::isfinite(extent) ? 100.0 : 1e30;
    // Marks and texts take a hundredth of the extent each, less where many
    // markers share the plan; the picture grows to keep them as large on
    // screen.
    std::size_t shownMarkers = 0;
    for (const Marker& marker : markers) shownMarkers += marker.shown;
    const double markers40 = 40.0 / std::max(1.0, static_cast<double>(shownMarkers));
    const double markScale = std::max(0.35, std::min(1.0, std::sqrt(markers40)));
    const double unit = extent / 100.0 * markScale;
    const double arrowLength = unit * 10.0;
    for (const Arrow& arrow : arrows)
        bounds.Add(arrow.x + arrow.dx * arrowLength, arrow.y + arrow.dy * arrowLength);
    // Room for the labels beside the dots and the marks around them.
    const double margin = unit * 12.0;
    const double left = bounds.MinX() - margin;
    const double top = -bounds.MaxY() - margin;
    const double width = bounds.MaxX() - bounds.MinX() + 2 * margin + unit * 30.0;
    const double planHeight = bounds.MaxY() - bounds.MinY() + 2 * margin;

    // Circles over each other as deep as their area over the plan's: the
    // fill thins so that even a few hundred deep the level shows through.
    CircleStyle circles;
    const double planArea =
        std::max(1.0, (bounds.MaxX() - bounds.MinX()) * (bounds.MaxY() - bounds.MinY()));
    const double depth = lightArea / planArea;
    if (depth > 1.0) circles.fillOpacity = std::max(0.01, 0.12 / depth);
    if (record.lights.size() + reaches > 50) circles.strokeOpacity = 0.5;

    // The labels: each at the first of a few places beside its marker that
    // covers no marker and no label placed before it, the class's own
    // first; those with no such place are left out and counted.
    const double fontSize = unit * 2.6;
    const double dotRadius = unit * 0.9;
    TakenBoxes taken(fontSize * 4.0);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (!markers[i].shown) continue;
        const double x = markers[i].x, y = -markers[i].y;
        taken.Add(Box{x - dotRadius, y - dotRadius, x + dotRadius, y + dotRadius});
    }
    for (const Arrow& arrow : arrows) {
        if (!Finite(arrow.x, arrow.y)) continue;
        if (arrow.dx == 0.0 && arrow.dy == 0.0) {
            const double ring = unit * 2.6;
            taken.Add(Box{arrow.x - ring, -arrow.y - ring, arrow.x + ring, -arrow.y + ring});
            continue;
        }
        // An axis arrow as a few boxes along it, its head's width about it.
        constexpr int kPieces = 5;
        const double half = unit * 0.8;
        for (int piece = 0; piece < kPieces; ++piece) {
            const double from = arrowLength * piece / kPieces;
            const double to = arrowLength * (piece + 1) / kPieces;
            const double x0 = arrow.x + arrow.dx * from, x1 = arrow.x + arrow.dx * to;
            const double y0 = -(arrow.y + arrow.dy * from), y1 = -(arrow.y + arrow.dy * to);
            taken.Add(Box{std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
                          std::max(y0, y1) + half});
        }
    }
    const Box inside{left, top, left + width, top + planHeight};
    std::vector<PlacedLabel> labels;
    for (const bool ofClass : {true, false}) {
        for (std::size_t i = 0; i < markers.size(); ++i) {
            const EntityRow& row = record.entities[i];
            if (!markers[i].shown || row.ofClass != ofClass) continue;
            std::string text = "#" + UnsignedText(row.mapIndex) + " " + row.classname;
            const double w = TextWidth(text, fontSize);
            const double h = fontSize;
            const double x = markers[i].x, y = -markers[i].y;
            // Beside the dot first, then clear of a ring around it.
            bool placed = false;
            for (const double gap : {dotRadius + unit * 0.5, unit * 3.0}) {
                // Box corners (left, top) of the places tried, in order.
                const double places[][2] = {
                    {x + gap, y - h - unit * 0.2},     {x + gap, y - h / 2},
                    {x + gap, y + unit * 0.2},         {x - gap - w, y - h / 2},
                    {x - w / 2, y - gap - h},          {x - w / 2, y + gap},
                    {x - gap - w, y - h - unit * 0.2}, {x - gap - w, y + unit * 0.2}};
                for (const auto& place : places) {
                    const Box box{place[0], place[1], place[0] + w, place[1] + h};
                    if (box.left < inside.left || box.right > inside.right ||
                        box.top < inside.top || box.bottom > inside.bottom || !taken.Free(box))
                        continue;
                    taken.Add(box);
                    // The baseline sits a fifth of the size above the box's foot.
                    labels.push_back(PlacedLabel{box.left, box.bottom - h * 0.2, std::move(text),
                                                 row.ofClass ? kClassColor : kOtherColor});
                    placed = true;
                    break;
                }
                if (placed) break;
            }
            if (!placed) ++drawn.labelsLeftOut;
        }
    }

    // The legend's rows under the plan, the scale bar's first.
    const GeometryCounts& geometry = record.geometry;
    std::vector<std::string> notes;
    if (geometry.brushes == 0 && geometry.patches == 0) {
        notes.push_back("no brushes or patches in this map (as in a compiled level's entity text): "
                        "entities only");
    }
    if (geometry.SkippedBrushes() > 0) {
        std::string note = UnsignedText(geometry.SkippedBrushes()) + " of " +
                           UnsignedText(geometry.brushes) + " brushes skipped:";
        const std::pair<std::size_t, const char*> reasons[] = {
            {geometry.tooFewPlanes, "fewer than 4 planes"},
            {geometry.badPlanes, "a plane of points in a line"},
            {geometry.openSolids, "open (parallel sides, no cap)"},
            {geometry.emptySolids, "empty (no volume behind the planes)"},
            {geometry.unreadable, "planes that cannot be read"}};
        const char* separator = " ";
        for (const auto& reason : reasons) {
            if (reason.first == 0) continue;
            note += separator + UnsignedText(reason.first) + " " + reason.second;
            separator = ", ";
        }
        notes.push_back(note);
    }
    if (geometry.unreadablePatches > 0)
        notes.push_back(UnsignedText(geometry.unreadablePatches) + " of " +
                        UnsignedText(geometry.patches) + " patches skipped: no outline in plan");
    if (drawn.labelsLeftOut > 0)
        notes.push_back(UnsignedText(drawn.labelsLeftOut) + " of " +
                        UnsignedText(drawn.labelsLeftOut + labels.size()) +
                        " labels left out where they would cover another label or marker");
    const double legendRow = unit * 4.0;
    const int legendRows = 1 + drawn.classEntity + drawn.otherEntity + drawn.light + drawn.reach +
                           drawn.axisInPlan + drawn.axisAlongZ + (drawn.floorBrushes > 0) +
                           (drawn.modelBrushes > 0) + (drawn.patches > 0) +
                           static_cast<int>(notes.size());
    const double height = planHeight + legendRow * (legendRows + 1);
    const double pixelWidth = std::round(900.0 / markScale);
    const double pixelHeight = std::max(200.0, std::min(4000.0, pixelWidth * height / width));

    SvgWriter svg(unit, circles);
    svg.Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    svg.Line("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(pixelWidth) +
             "\" height=\"" + Num(std::round(pixelHeight)) + "\" viewBox=\"" + Num(left) + " " +
             Num(top) + " " + Num(width) + " " + Num(height) + "\" font-family=\"sans-serif\">");
    svg.Line("  <title>" + XmlEscape("plan of " + record.mapPath + " (class " + record.className + ")") +
             "</title>");
    svg.Line("  <defs><marker id=\"arrowhead\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" "
             "markerWidth=\"4\" markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
             "fill=\"" + std::string(kAxisColor) + "\"/></marker></defs>");
    svg.Line("  <rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" + Num(width) +
             "\" height=\"" + Num(height) + "\" fill=\"white\"/>");

    // The geometry, one group a kind: overlapping brushes (a wall on a
    // floor) darken each other, so rooms and walls read apart.
    const std::string strokeWidth = Num(unit * 0.12);
    const std::string floorStyle = "fill=\"" + std::string(kFloorFill) +
                                   "\" fill-opacity=\"0.22\" stroke=\"" + kFloorStroke +
                                   "\" stroke-width=\"" + strokeWidth + "\" stroke-linejoin=\"round\"";
    const std::string modelStyle = "fill=\"" + std::string(kModelFill) +
                                   "\" fill-opacity=\"0.35\" stroke=\"" + kModelStroke +
                                   "\" stroke-width=\"" + strokeWidth + "\" stroke-linejoin=\"round\"";
    const std::string patchStyle = "fill=\"none\" stroke=\"" + std::string(kPatchStroke) +
                                   "\" stroke-width=\"" + strokeWidth + "\" stroke-dasharray=\"" +
                                   Num(unit * 0.6) + " " + Num(unit * 0.4) + "\"";
    struct Layer {
        const char* name;
        const std::string* style;
        std::size_t count;
        bool patch;
        bool world;
    };
    const Layer layers[] = {{"floor-plan", &floorStyle, drawn.floorBrushes, false, true},
                            {"model-footprints", &modelStyle, drawn.modelBrushes, false, false},
                            {"patches", &patchStyle, drawn.patches, true, false}};
    for (const Layer& layer : layers) {
        if (layer.count == 0) continue;
        svg.Line("  <g class=\"" + std::string(layer.name) + "\" " + *layer.style + ">");
        for (const PlanShape& shape : record.planShapes) {
            if (shape.patch != layer.patch) continue;
            const bool world = shape.entity < record.entities.size() &&
                               IsWorldspawn(record.entities[shape.entity].classname);
            if (!layer.patch && world != layer.world) continue;
            svg.Shape(record.planCorners.data() + shape.first, shape.count);
        }
        svg.Line("  </g>");
    }

    for (const LightRow& light : record.lights)
        if (UsableRadius(light.radius) && Finite(light.position.x, light.position.y))
            svg.LightCircle(light.position.x, light.position.y, light.radius, RgbOf(light.diffuse));
    for (const ProjectorRow& row : record.projectors)
        if (UsableRadius(row.radius) && Finite(row.position.x, row.position.y))
            svg.ReachCircle(row.position.x, row.position.y, row.radius);
    for (const Arrow& arrow : arrows)
        if (Finite(arrow.x, arrow.y)) svg.AxisArrow(arrow, arrowLength);
    for (std::size_t i = 0; i < markers.size(); ++i)
        if (markers[i].shown)
            svg.Dot(markers[i].x, markers[i].y,
                    record.entities[i].ofClass ? kClassColor : kOtherColor);
    if (!labels.empty()) {
        svg.Line("  <g class=\"labels\">");
        for (const PlacedLabel& label : labels)
            svg.Label(label.x, label.baseline, label.text, label.color);
        svg.Line("  </g>");
    }

    // The scale bar and the legend, under the plan.
    const double legendX = left + unit * 4.0;
    double legendY = -bounds.MinY() + margin + legendRow;
    svg.ScaleBar(legendX - unit * 1.5, -legendY, ScaleBarLength(extent));
    legendY += legendRow;
    auto legendText = [&](const std::string& text) {
        svg.Line("  <text x=\"" + Num(legendX + unit * 5.0) + "\" y=\"" + Num(legendY + unit) +
                 "\" font-size=\"" + Num(unit * 2.6) + "\" fill=\"black\">" + XmlEscape(text) +
                 "</text>");
        legendY += legendRow;
    };
    if (drawn.floorBrushes > 0) {
        svg.Swatch(legendX, -legendY, floorStyle);
        legendText("brush of the worldspawn: the level's floor plan (" +
                   UnsignedText(drawn.floorBrushes) + ")");
    }
    if (drawn.modelBrushes > 0) {
        svg.Swatch(legendX, -legendY, modelStyle);
        legendText("brush of another entity: its model's footprint (" +
                   UnsignedText(drawn.modelBrushes) + ")");
    }
    if (drawn.patches > 0) {
        svg.Swatch(legendX, -legendY, patchStyle);
        legendText("patch: its control points' outline (" + UnsignedText(drawn.patches) + ")");
    }
    if (drawn.classEntity) {
        svg.Dot(legendX, -legendY, kClassColor);
        legendText("entity of class " + record.className + " (#map index)");
    }
    if (drawn.otherEntity) {
        svg.Dot(legendX, -legendY, kOtherColor);
        legendText("entity of another class, ignored");
    }
    if (drawn.light) {
        svg.LightCircle(legendX, -legendY, unit * 1.5, kDefaultLightColor, true);
        legendText("omni light: its radius, in its diffuse color");
    }
    if (drawn.reach) {
        svg.ReachCircle(legendX, -legendY, unit * 1.5);
        legendText("projector reach: its radius");
    }
    if (drawn.axisInPlan) {
        svg.AxisArrow(Arrow{legendX - unit * 1.5, -legendY, 1.0, 0.0, true}, unit * 3.0);
        legendText("projector axis (x, y)");
    }
    if (drawn.axisAlongZ) {
        svg.ZMark(legendX, -legendY, true);
        legendText("projector axis along +z (dot) or -z (cross)");
    }
    for (const std::string& note : notes) legendText(note);
    svg.Line("</svg>");
    return svg.Text();
}

}  // namespace vekHost
