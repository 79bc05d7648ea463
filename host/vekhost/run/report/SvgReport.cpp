// The SVG plan: world coordinates are used as they are, y negated, and the
// viewBox is fitted around them, the projectors' reach included; sizes of marks and texts follow the
// plan's extent so that any map scale stays readable.
#include "vekhost/run/report/SvgReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "common/NumberFormat.h"
#include "writers/XmlText.h"

namespace vekHost {

namespace {

const char* const kClassColor = "#d62728";
const char* const kOtherColor = "#8c8c8c";
const char* const kAxisColor = "#1f77b4";
const char* const kDefaultLightColor = "#ff9f1c";

std::string Num(double number) {
    char digits[64];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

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

class SvgWriter {
public:
    explicit SvgWriter(double unit) : unit_(unit) {}

    void Line(const std::string& text) { out_ += text + '\n'; }

    void Dot(double x, double y, const char* color) {
        Line("  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(unit_ * 0.9) +
             "\" fill=\"" + color + "\"/>");
    }
    void Label(double x, double y, const std::string& text, const char* color) {
        Line("  <text x=\"" + Num(x + unit_ * 1.4) + "\" y=\"" + Num(-y - unit_ * 1.0) +
             "\" font-size=\"" + Num(unit_ * 2.6) + "\" fill=\"" + color + "\">" + XmlEscape(text) +
             "</text>");
    }
    void LightCircle(double x, double y, double radius, const std::string& color) {
        Line("  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(radius) +
             "\" fill=\"" + color + "\" fill-opacity=\"0.12\" stroke=\"" + color +
             "\" stroke-width=\"" + Num(unit_ * 0.3) + "\"/>");
    }
    // A projector's reach: its radius around it, dashed so that it reads
    // apart from an omni light's filled circle.
    void ReachCircle(double x, double y, double radius) {
        Line("  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(radius) +
             "\" fill=\"none\" stroke=\"" + kAxisColor + "\" stroke-width=\"" + Num(unit_ * 0.3) +
             "\" stroke-dasharray=\"" + Num(unit_ * 1.5) + " " + Num(unit_ * 1.0) + "\"/>");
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
};

}  // namespace

std::string RenderSvgPlan(const RunRecord& record) {
    Drawn drawn;
    Bounds bounds;
    for (const EntityRow& row : record.entities) {
        if (!row.hasOrigin) continue;
        bounds.Add(row.position.x, row.position.y);
        (row.ofClass ? drawn.classEntity : drawn.otherEntity) = true;
    }
    for (const LightRow& light : record.lights) {
        if (!UsableRadius(light.radius)) continue;
        bounds.AddBox(light.position.x, light.position.y, light.radius);
        drawn.light = true;
    }
    for (const ProjectorRow& row : record.projectors) {
        if (!UsableRadius(row.radius)) continue;
        bounds.AddBox(row.position.x, row.position.y, row.radius);
        drawn.reach = true;
    }
    const std::vector<Arrow> arrows = ArrowsOf(record);
    for (const Arrow& arrow : arrows) {
        bounds.Add(arrow.x, arrow.y);
        (arrow.dx == 0.0 && arrow.dy == 0.0 ? drawn.axisAlongZ : drawn.axisInPlan) = true;
    }
    if (bounds.Empty()) bounds.AddBox(0.0, 0.0, 50.0);

    double extent = std::max(bounds.MaxX() - bounds.MinX(), bounds.MaxY() - bounds.MinY());
    if (!std::isfinite(extent) || extent < 1.0) extent = std::isfinite(extent) ? 100.0 : 1e30;
    const double unit = extent / 100.0;
    const double arrowLength = unit * 10.0;
    for (const Arrow& arrow : arrows)
        bounds.Add(arrow.x + arrow.dx * arrowLength, arrow.y + arrow.dy * arrowLength);
    // Room for the labels to the right of the dots and the marks around them.
    const double margin = unit * 12.0;
    const double legendRow = unit * 4.0;
    const int legendRows = 1 + drawn.classEntity + drawn.otherEntity + drawn.light + drawn.reach +
                           drawn.axisInPlan + drawn.axisAlongZ;  // the scale bar's row first

    const double left = bounds.MinX() - margin;
    const double top = -bounds.MaxY() - margin;
    const double width = bounds.MaxX() - bounds.MinX() + 2 * margin + unit * 30.0;
    const double planHeight = bounds.MaxY() - bounds.MinY() + 2 * margin;
    const double height = planHeight + legendRow * (legendRows + 1);
    const double pixelWidth = 900.0;
    const double pixelHeight = std::max(200.0, std::min(4000.0, pixelWidth * height / width));

    SvgWriter svg(unit);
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

    for (const LightRow& light : record.lights)
        if (UsableRadius(light.radius))
            svg.LightCircle(light.position.x, light.position.y, light.radius, RgbOf(light.diffuse));
    for (const ProjectorRow& row : record.projectors)
        if (UsableRadius(row.radius)) svg.ReachCircle(row.position.x, row.position.y, row.radius);
    for (const Arrow& arrow : arrows) svg.AxisArrow(arrow, arrowLength);
    for (const EntityRow& row : record.entities) {
        if (!row.hasOrigin) continue;
        const char* color = row.ofClass ? kClassColor : kOtherColor;
        svg.Dot(row.position.x, row.position.y, color);
        svg.Label(row.position.x, row.position.y,
                  "#" + UnsignedText(row.mapIndex) + " " + row.classname, color);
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
    if (drawn.classEntity) {
        svg.Dot(legendX, -legendY, kClassColor);
        legendText("entity of class " + record.className + " (#map index)");
    }
    if (drawn.otherEntity) {
        svg.Dot(legendX, -legendY, kOtherColor);
        legendText("entity of another class, ignored");
    }
    if (drawn.light) {
        svg.LightCircle(legendX, -legendY, unit * 1.5, kDefaultLightColor);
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
    svg.Line("</svg>");
    return svg.Text();
}

}  // namespace vekHost
